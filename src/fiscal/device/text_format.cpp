/*
 * Cuts, pads, joins and splits byte strings to a printer line width, and unpacks flag bytes into
 * arrays. Every width is a byte count, and a negative width counts as 0.
 */
#include "fiscal/device/text_format.h"

#include <algorithm>

#include "common/win1251.h"

namespace fiscal::device {

namespace {

size_t Width(int width) { return static_cast<size_t>(std::max(width, 0)); }

}  // namespace

std::string AlignTextTo(const std::string& bytes, int length, int width) {
  std::string text = bytes.substr(0, Width(width));
  if (text.size() < Width(length)) text.resize(Width(length), '\0');
  return text;
}

std::string FormatLineTo(const std::string& left, const std::string& right, int width) {
  std::string line = left.substr(0, Width(width));
  // Blanks fill only the gap left after right. When left and right together reach width, right
  // follows left directly and the final cut trims right's tail. Example: width 10, left "AB" and
  // right "99" give "AB      99".
  if (line.size() + right.size() < Width(width)) {
    line.append(Width(width) - line.size() - right.size(), ' ');
  }
  line += right;
  return line.substr(0, Width(width));
}

std::vector<std::string> SplitLine(const std::string& line, int width) {
  std::vector<std::string> pieces;
  const size_t step = std::max<size_t>(Width(width), 1);
  for (size_t at = 0; at < line.size(); at += step) pieces.push_back(line.substr(at, step));
  return pieces;
}

std::array<bool, 8> DecodeFlags8(uint8_t value) {
  std::array<bool, 8> flags{};
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = (value >> i) & 1;
  return flags;
}

std::array<int, 7> DecodeFlags6(uint8_t value) {
  std::array<int, 7> flags{};
  flags[0] = value & 0x03;
  for (size_t i = 1; i < flags.size(); ++i) flags[i] = (value >> (i + 1)) & 1;
  return flags;
}

}  // namespace fiscal::device
