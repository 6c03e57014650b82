/*
 * Turns fixed-point integers into decimal text and lays out UTF-8 text on receipt lines of a fixed
 * character width. Widths count characters, not bytes. Utf8Length and CutToWidth skip continuation
 * bytes, and FormatLine and CenterLine measure and cut with those two, so a multibyte Cyrillic
 * character counts as one.
 */
#include "emulator/print_format.h"

#include <cstdio>

namespace emulator {

namespace {

// A byte of the form 10xxxxxx continues a multibyte UTF-8 sequence, so it adds no character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string WithFraction(int64_t value, int64_t scale, int digits) {
  // The sign is written apart from the magnitude so that -5 kopecks reads "-0.05"; %0*lld pads the
  // remainder to digits places, so 1500 thousandths gives "1.500".
  const char* sign = value < 0 ? "-" : "";
  const int64_t magnitude = value < 0 ? -value : value;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%0*lld", sign, static_cast<long long>(magnitude / scale),
                digits, static_cast<long long>(magnitude % scale));
  return text;
}

}  // namespace

std::string FormatAmount(int64_t kopecks) { return WithFraction(kopecks, 100, 2); }

std::string FormatQuantity(int64_t thousandths) { return WithFraction(thousandths, 1000, 3); }

size_t Utf8Length(const std::string& text) {
  size_t length = 0;
  for (char c : text) length += IsContinuation(c) ? 0 : 1;
  return length;
}

std::string CutToWidth(const std::string& text, int width) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    // Stops at the lead byte of the first character past width, so a multibyte character is never
    // split; width 0 gives an empty string.
    if (characters == static_cast<size_t>(width)) return text.substr(0, i);
    ++characters;
  }
  return text;
}

std::string FormatLine(const std::string& left, const std::string& right, int width) {
  const int rightLength = static_cast<int>(Utf8Length(right));
  // Left gets at most width minus right's length minus one characters, keeping at least one blank
  // before right; when right fills the line, left is cut to nothing.
  const std::string head = CutToWidth(left, width > rightLength ? width - rightLength - 1 : 0);
  const int gap = width - static_cast<int>(Utf8Length(head)) - rightLength;
  // The final cut trims right itself when it alone is wider than the line. Example: width 10, left
  // "ИТОГ" and right "=1.00" give a gap of 10 - 4 - 5 = 1 blank.
  return CutToWidth(head + std::string(gap > 0 ? gap : 0, ' ') + right, width);
}

std::string CenterLine(const std::string& text, int width) {
  const std::string cut = CutToWidth(text, width);
  const int margin = (width - static_cast<int>(Utf8Length(cut))) / 2;
  return std::string(margin > 0 ? margin : 0, ' ') + cut;
}

}  // namespace emulator
