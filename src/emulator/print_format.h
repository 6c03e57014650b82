#pragma once

#include <cstdint>
#include <string>

namespace emulator {

// Kopecks as "12.34".
std::string FormatAmount(int64_t kopecks);
// Thousandths as "1.500".
std::string FormatQuantity(int64_t thousandths);
// left, blanks, right: one line of width characters (UTF-8 aware); left is cut when both do not
// fit.
std::string FormatLine(const std::string& left, const std::string& right, int width);
// The text centred on a line of width characters.
std::string CenterLine(const std::string& text, int width);
// The first width characters of a UTF-8 text.
std::string CutToWidth(const std::string& text, int width);
size_t Utf8Length(const std::string& text);

}  // namespace emulator
