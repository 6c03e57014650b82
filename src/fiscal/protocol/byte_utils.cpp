#include "fiscal/protocol/byte_utils.h"

#include <charconv>

namespace fiscal::protocol {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool ParseHexByte(std::string_view digits, char& byte) {
  unsigned value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size() || value > 0xFF) return false;
  byte = static_cast<char>(value);
  return true;
}

}  // namespace

std::string IntToBin(int64_t value, int count) {
  std::string bytes(static_cast<size_t>(count > 0 ? count : 0), '\0');
  const auto unsignedValue = static_cast<uint64_t>(value);
  for (int i = 0; i < count; ++i) {
    bytes[i] = i < 8 ? static_cast<char>((unsignedValue >> (8 * i)) & 0xFF) : '\0';
  }
  return bytes;
}

int64_t BinToInt(std::string_view bytes, int position, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count && i < 8; ++i) {
    const auto index = static_cast<size_t>(position - 1 + i);
    if (position < 1 || index >= bytes.size()) break;
    value |= uint64_t{static_cast<unsigned char>(bytes[index])} << (8 * i);
  }
  return static_cast<int64_t>(value);
}

std::string StrToHex(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 3);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += ' ';
    const auto b = static_cast<unsigned char>(bytes[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

std::string StrToHexText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

std::string HexToStr(std::string_view text) {
  std::string result;
  std::string accumulator;
  for (char c : text) {
    accumulator += c;
    accumulator = std::string(TrimBlanks(accumulator));
    if (accumulator.empty()) continue;
    if (accumulator.size() == 2 || c == ' ') {
      char byte = 0;
      if (!ParseHexByte(accumulator, byte)) return result;
      result += byte;
      accumulator.clear();
    }
  }
  char byte = 0;
  if (!accumulator.empty() && ParseHexByte(accumulator, byte)) result += byte;
  return result;
}

}  // namespace fiscal::protocol
