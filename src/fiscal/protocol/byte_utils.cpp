/*
 * Converts between integers and little-endian bytes, and between bytes and hexadecimal text,
 * writing upper-case digits.
 */
#include "fiscal/protocol/byte_utils.h"

namespace fiscal::protocol {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit of either case, or -1.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string IntToBin(int64_t value, int count) {
  std::string bytes(static_cast<size_t>(count > 0 ? count : 0), '\0');
  const auto unsignedValue = static_cast<uint64_t>(value);
  for (int i = 0; i < count; ++i) {
    // Byte i holds bits 8i to 8i+7. Positions past the eighth are zero, since an int64 has only
    // eight bytes. Example: 0x1234 with count 3 gives 34 12 00.
    bytes[i] = i < 8 ? static_cast<char>((unsignedValue >> (8 * i)) & 0xFF) : '\0';
  }
  return bytes;
}

int64_t BinToInt(std::string_view bytes, int position, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count && i < 8; ++i) {
    // position is 1-based. Reading stops at the end of bytes, leaving the higher bytes zero.
    const auto index = static_cast<size_t>(position - 1 + i);
    if (position < 1 || index >= bytes.size()) break;
    value |= uint64_t{static_cast<unsigned char>(bytes[index])} << (8 * i);
  }
  return static_cast<int64_t>(value);
}

std::string StrToHex(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Two digits per byte with one blank between bytes, so n bytes take 3n-1 characters. Example:
  // bytes 0A and FF give "0A FF".
  std::string text(bytes.size() * 3 - 1, ' ');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text[3 * i] = kDigits[b >> 4];
    text[3 * i + 1] = kDigits[b & 0x0F];
  }
  return text;
}

std::string StrToHexText(std::string_view bytes) {
  std::string text(bytes.size() * 2, '0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text[2 * i] = kDigits[b >> 4];
    text[2 * i + 1] = kDigits[b & 0x0F];
  }
  return text;
}

std::string HexToStr(std::string_view text) {
  std::string result;
  result.reserve(text.size() / 2);
  int first = 0;  // the first digit of the byte begun
  bool begun = false;
  for (char c : text) {
    if (c == ' ') {
      if (!begun) continue;
      // A lone digit before a blank is a byte of its own.
      result += static_cast<char>(first);
      begun = false;
      continue;
    }
    const int value = DigitValue(c);
    // Parsing stops at the first character that is neither a blank nor a hex digit. A digit still
    // pending there is dropped, and the bytes so far are returned.
    if (value < 0) return result;
    if (!begun) {
      first = value;
      begun = true;
      continue;
    }
    result += static_cast<char>(first * 16 + value);
    begun = false;
  }
  if (begun) result += static_cast<char>(first);
  return result;
}

}  // namespace fiscal::protocol
