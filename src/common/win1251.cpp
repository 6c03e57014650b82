/*
 * Converts text between UTF-8 and the Windows-1251 single-byte code page. Bytes below 80h are the
 * same in both. C0h..FFh map by arithmetic onto one contiguous block, and 80h..BFh go through a
 * 64-entry table that encoding searches. Both directions copy a leading ASCII run unchanged and
 * return at once when the whole text is ASCII. A character without a counterpart, and malformed
 * UTF-8, become '?'.
 */
#include "common/win1251.h"

#include <array>
#include <cstdint>

namespace common {

namespace {

// Unicode code points of the bytes 80h..BFh; C0h..FFh are U+0410..U+044F.
// 98h has no character.
constexpr char16_t kUnused = 0xFFFF;
// Indexed by the byte minus 80h.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A,  0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C,  0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, kUnused, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408,  0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE,  0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116,  0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// For example, byte C5h gives 0x0410 + 5 = 0x0415.
char32_t DecodeByte(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kUpperHalf[byte - 0x80];
}

// kUnused is skipped, so U+FFFF never encodes to 98h.
char EncodeCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  for (size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] != kUnused && kUpperHalf[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Only forms of up to three bytes: every code point DecodeByte gives, with kUnused replaced, is
// below 0x10000. For example, 0x0415 becomes D0h 95h.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The length of the leading run of ASCII, which reads the same in both encodings.
size_t AsciiPrefix(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80) ++length;
  return length;
}

}  // namespace

std::string Utf8ToWin1251(std::string_view utf8) {
  size_t i = AsciiPrefix(utf8);
  std::string out(utf8.substr(0, i));
  if (i == utf8.size()) return out;
  out.reserve(utf8.size());
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = 1;
    char32_t cp = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
      length = 4;
      cp = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0x80) {
      out += '?';  // a stray continuation byte
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text, or holding a byte that is not a continuation,
    // gives '?' for its lead byte only. The bytes after the lead are read again, and stray
    // continuations each give another '?'.
    bool valid = i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    // An overlong form would smuggle in a character, a line break say, that the text does not
    // show as such.
    constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, C0h 8Ah decodes to 0x0A, below 0x80, so the lead gives '?' and 8Ah a second
    // one.
    valid = valid && cp >= kSmallestOfLength[length];
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    // A well-formed character with no code, any four-byte one included, gives a single '?'.
    out += EncodeCodePoint(cp);
    i += length;
  }
  return out;
}

std::string Win1251ToUtf8(std::string_view bytes) {
  const size_t ascii = AsciiPrefix(bytes);
  std::string out(bytes.substr(0, ascii));
  if (ascii == bytes.size()) return out;
  // Only a hint: each non-ASCII byte takes two or three UTF-8 bytes.
  out.reserve(bytes.size() * 2);
  for (char c : bytes.substr(ascii)) {
    const char32_t cp = DecodeByte(static_cast<unsigned char>(c));
    // 98h has no character and becomes '?'.
    AppendUtf8(out, cp == kUnused ? U'?' : cp);
  }
  return out;
}

}  // namespace common
