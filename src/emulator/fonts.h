#pragma once

#include <array>
#include <cstdint>

namespace emulator {

struct TFont {
  uint16_t widthDots;
  uint8_t charWidth;
  uint8_t charHeight;
};

// The fonts 1 to 3: normal (40 characters a line), double width (20) and condensed (60).
inline constexpr std::array<TFont, 3> kFonts = {{{480, 12, 24}, {480, 24, 24}, {480, 8, 16}}};

inline bool IsFont(uint8_t font) { return font >= 1 && font <= kFonts.size(); }
inline int FontLineWidth(uint8_t font) {
  return kFonts[font - 1].widthDots / kFonts[font - 1].charWidth;
}

}  // namespace emulator
