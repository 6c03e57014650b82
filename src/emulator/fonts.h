#pragma once

#include <array>
#include <cstdint>

namespace emulator {

struct TFont {
  uint8_t charWidth;  // dots
  uint8_t charHeight;
};

// The fonts 1 to 3: normal, double width and condensed.
inline constexpr std::array<TFont, 3> kFonts = {{{12, 24}, {24, 24}, {8, 16}}};
inline constexpr int kNormalCharWidth = kFonts[0].charWidth;

inline bool IsFont(uint8_t font) { return font >= 1 && font <= kFonts.size(); }
// Characters a line of the font holds on paper that takes lineWidth normal characters.
inline int FontLineWidth(int lineWidth, uint8_t font) {
  return lineWidth * kNormalCharWidth / kFonts[font - 1].charWidth;
}

}  // namespace emulator
