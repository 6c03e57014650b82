#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fiscal::device {

// Text helpers on the printer's bytes (Windows-1251, one byte a character), so that widths
// count characters.

// The first width bytes of text, padded with zero bytes up to length.
std::string AlignTextTo(const std::string& bytes, int length, int width);
// The first width bytes of left, blanks, then right; the whole cut to width.
std::string FormatLineTo(const std::string& left, const std::string& right, int width);
// Pieces of at most width bytes; an empty line gives none.
std::vector<std::string> SplitLine(const std::string& line, int width);
// Element i is bit i.
std::array<bool, 8> DecodeFlags8(uint8_t value);
// Element 0 is the two low bits (0..3), elements 1 to 6 are bits 2 to 7.
std::array<int, 7> DecodeFlags6(uint8_t value);

}  // namespace fiscal::device
