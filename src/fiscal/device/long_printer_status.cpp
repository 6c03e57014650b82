/*
 * Decodes the long status answer into TLongPrinterStatus by reading its fields from a TBinStream
 * in the order the answer lays them out. Byte arrays are copied one byte at a time. The serial
 * number and fiscal ID are read as little-endian integers and turned into zero-padded decimal
 * text, or into question marks when all their bytes are FFh.
 */
#include "fiscal/device/long_printer_status.h"

#include <cstdio>

#include "fiscal/protocol/bin_stream.h"

namespace fiscal::device {

namespace {

template <size_t N, typename T>
std::array<T, N> ReadArray(protocol::TBinStream& stream) {
  std::array<T, N> out{};
  for (auto& item : out) item = static_cast<T>(stream.ReadByte());
  return out;
}

// The number as at least `digits` decimal digits, or question marks when every byte is FFh.
std::string NumberText(const std::string& raw, int width, int digits) {
  std::string padded = raw;
  padded.resize(static_cast<size_t>(width), '\0');
  bool allFF = true;
  uint64_t value = 0;
  // The last byte is folded in first, so the first byte ends lowest: bytes 01 02 00 00 give (2 <<
  // 8) | 1 = 513, which becomes "00000513" for 8 digits. Zero bytes added by the padding keep
  // allFF false.
  for (int i = width - 1; i >= 0; --i) {
    const auto b = static_cast<unsigned char>(padded[i]);
    allFF = allFF && b == 0xFF;
    value = (value << 8) | b;
  }
  if (allFF) return std::string(static_cast<size_t>(digits), '?');
  char text[32];
  // The precision pads with leading zeros up to digits; a larger value prints all its digits.
  std::snprintf(text, sizeof text, "%.*llu", digits, static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

TLongPrinterStatus DecodeLongStatus(std::string_view answerData) {
  protocol::TBinStream stream(answerData);
  TLongPrinterStatus s;
  s.OperatorNumber = stream.ReadByte();
  s.SoftwareVersion = ReadArray<2, char>(stream);
  s.SoftwareBuild = stream.ReadWord();
  s.SoftwareDate = ReadArray<3, uint8_t>(stream);
  s.LogicalNumber = stream.ReadByte();
  s.DocumentNumber = stream.ReadWord();
  s.Flags = stream.ReadWord();
  s.Mode = stream.ReadByte();
  s.Submode = stream.ReadByte();
  s.PortNumber = stream.ReadByte();
  s.FMSoftwareVersion = ReadArray<2, char>(stream);
  s.FMSoftwareBuild = stream.ReadWord();
  s.FMSoftwareDate = ReadArray<3, uint8_t>(stream);
  s.Date = ReadArray<3, uint8_t>(stream);
  s.Time = ReadArray<3, uint8_t>(stream);
  s.FMFlags = stream.ReadByte();
  s.SerialNumber = NumberText(stream.ReadString(4), 4, 8);
  s.DayNumber = stream.ReadWord();
  s.FMFreeRecords = stream.ReadWord();
  s.RegistrationCount = stream.ReadByte();
  s.FreeRegistrations = stream.ReadByte();
  s.FiscalID = NumberText(stream.ReadString(6), 6, 12);
  return s;
}

}  // namespace fiscal::device
