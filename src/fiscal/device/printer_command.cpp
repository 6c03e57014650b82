/*
 * Writes the requests and reads the answers of the concrete printer commands. Requests that carry
 * a password call TPasswordCommand::EncodeRequest first and then append their own fields, so the
 * order of calls fixes the byte layout. Answers are read as fixed-size fields or as the rest of
 * the stream.
 */
#include "fiscal/device/printer_command.h"

#include <stdexcept>

#include "fiscal/protocol/bin_stream.h"

namespace fiscal::device {

namespace {

template <size_t N>
void ReadBytes(protocol::TBinStream& stream, std::array<uint8_t, N>& target) {
  for (auto& item : target) item = stream.ReadByte();
}

}  // namespace

// Both bounds are inclusive: with minimum 0, a value of 0 passes.
void CheckParam(const std::string& name, int64_t value, int64_t minimum, int64_t maximum) {
  if (value < minimum || value > maximum) {
    throw std::runtime_error("Invalid parameter value, " + name);
  }
}

void TPasswordCommand::EncodeRequest(protocol::TBinStream& stream) const {
  stream.WriteInt(4, Password);
}

void TGetDumpBlockCommand::DecodeAnswer(protocol::TBinStream& stream) { ReadBytes(stream, Block); }

void TLongFiscalizationCommand::EncodeRequest(protocol::TBinStream& stream) const {
  // The base class writes the 4-byte password ahead of the three values.
  TPasswordCommand::EncodeRequest(stream);
  stream.WriteInt(4, Value4);
  stream.WriteInt(7, Value7);
  stream.WriteInt(6, Value6);
}

void TLongFiscalizationCommand::DecodeAnswer(protocol::TBinStream& stream) {
  ReadBytes(stream, Answer);
}

void TSetLongSerialCommand::EncodeRequest(protocol::TBinStream& stream) const {
  // The check runs before any byte is written, so a rejected serial leaves the stream untouched.
  // At most 14 digits are allowed, the limit set by kMaxSerial.
  CheckParam("Serial", Serial, 0, kMaxSerial);
  // Four zero bytes take the place of the password; the Password member is not read here.
  stream.WriteInt(4, 0);
  stream.WriteInt(7, Serial);
}

void TLongStatusCommand::DecodeAnswer(protocol::TBinStream& stream) {
  // The status decoder gets every byte left in the answer.
  Status = DecodeLongStatus(stream.ReadRest());
}

void TCashInCommand::EncodeRequest(protocol::TBinStream& stream) const {
  TPasswordCommand::EncodeRequest(stream);
  stream.WriteInt(5, Amount);
}

void TCashInCommand::DecodeAnswer(protocol::TBinStream& stream) {
  AnswerByte = stream.ReadByte();
  AnswerWord = stream.ReadWord();
}

void TTableCommand::EncodeRequest(protocol::TBinStream& stream) const {
  TPasswordCommand::EncodeRequest(stream);
  stream.WriteByte(Table);
  stream.WriteInt(2, Row);
  stream.WriteByte(Field);
}

void TWriteTableCommand::EncodeRequest(protocol::TBinStream& stream) const {
  // The address fields come first, then the value bytes.
  TTableCommand::EncodeRequest(stream);
  stream.WriteString(Value);
}

void TReadTableCommand::DecodeAnswer(protocol::TBinStream& stream) { Value = stream.ReadRest(); }

}  // namespace fiscal::device
