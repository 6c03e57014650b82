#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fiscal::protocol {

// The low count bytes of value, least significant first.
std::string IntToBin(int64_t value, int count);
// count bytes from a 1-based position, little-endian, zero-extended; missing bytes read as 0.
int64_t BinToInt(std::string_view bytes, int position, int count);
// "02 05 1A": two upper-case digits a byte, one blank between.
std::string StrToHex(std::string_view bytes);
// "02051A"
std::string StrToHexText(std::string_view bytes);
// Pairs of hexadecimal digits, blanks allowed between them; a lone digit before a blank or at
// the end is one byte. Stops at the first pair that is not hexadecimal and returns what came
// before it.
std::string HexToStr(std::string_view text);

}  // namespace fiscal::protocol
