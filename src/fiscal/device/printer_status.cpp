#include "fiscal/device/printer_status.h"

namespace fiscal::device {

namespace {

// Bits of the flags word that are set when their condition is absent.
constexpr uint16_t kInvertedBits = 0b0000'0011'1110'0011;  // bits 0, 1, 5 to 9

}  // namespace

std::array<bool, 16> ExpandStatusFlags(uint16_t word) {
  std::array<bool, 16> flags{};
  const uint16_t adjusted = word ^ kInvertedBits;
  for (int i = 0; i < 16; ++i) flags[i] = (adjusted >> i) & 1;
  return flags;
}

}  // namespace fiscal::device
