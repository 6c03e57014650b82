/*
 * Writes the request fields and reads the answer fields of typed printer commands over a
 * TBinStream. A derived command first calls its base EncodeRequest, so the password, and then
 * table, row and field, come before its own fields. CheckParam throws on an out-of-range value
 * before anything is written. Answers are read field by field in order, and fixed byte arrays are
 * filled one byte at a time.
 */
#include "printserver/device/printer_command.h"

#include <stdexcept>

#include "printserver/device/bin_stream.h"

namespace printserver::device {

namespace {

template <size_t N>
void ReadBytes(TBinStream& stream, std::array<uint8_t, N>& target) {
  // Reads exactly N bytes, one for each array element.
  for (auto& item : target) item = stream.ReadByte();
}

}  // namespace

// Both bounds are inclusive.
void CheckParam(const std::string& name, int64_t value, int64_t minimum, int64_t maximum) {
  if (value < minimum || value > maximum) {
    throw std::runtime_error("Invalid parameter value, " + name);
  }
}

void TPasswordCommand::EncodeRequest(TBinStream& stream) const { stream.WriteInt(4, Password); }

void TGetDumpBlockCommand::DecodeAnswer(TBinStream& stream) { ReadBytes(stream, Block); }

void TLongFiscalizationCommand::EncodeRequest(TBinStream& stream) const {
  TPasswordCommand::EncodeRequest(stream);
  stream.WriteInt(4, Value4);
  stream.WriteInt(7, Value7);
  stream.WriteInt(6, Value6);
}

void TLongFiscalizationCommand::DecodeAnswer(TBinStream& stream) { ReadBytes(stream, Answer); }

void TSetLongSerialCommand::EncodeRequest(TBinStream& stream) const {
  // The check comes before any write, so a bad serial leaves the stream untouched.
  CheckParam("Serial", Serial, 0, kMaxSerial);
  // Writes a four-byte zero in the place where TPasswordCommand writes the password.
  stream.WriteInt(4, 0);
  stream.WriteInt(7, Serial);
}

void TLongStatusCommand::DecodeAnswer(TBinStream& stream) {
  Status = DecodeLongStatus(stream.ReadRest());
}

void TCashInCommand::EncodeRequest(TBinStream& stream) const {
  TPasswordCommand::EncodeRequest(stream);
  stream.WriteInt(5, Amount);
}

void TCashInCommand::DecodeAnswer(TBinStream& stream) {
  AnswerByte = stream.ReadByte();
  AnswerWord = stream.ReadWord();
}

void TTableCommand::EncodeRequest(TBinStream& stream) const {
  TPasswordCommand::EncodeRequest(stream);
  stream.WriteByte(Table);
  stream.WriteInt(2, Row);
  stream.WriteByte(Field);
}

void TWriteTableCommand::EncodeRequest(TBinStream& stream) const {
  TTableCommand::EncodeRequest(stream);
  stream.WriteString(Value);
}

void TReadTableCommand::DecodeAnswer(TBinStream& stream) { Value = stream.ReadRest(); }

}  // namespace printserver::device
