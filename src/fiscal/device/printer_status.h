#pragma once

#include <array>
#include <cstdint>

namespace fiscal::device {

// Printer modes and submodes the print wait looks at.
inline constexpr uint8_t kSubmodeReady = 0;
inline constexpr uint8_t kSubmodePaperOut = 1;
inline constexpr uint8_t kSubmodePaperOutAfterPrint = 2;
inline constexpr uint8_t kSubmodeAwaitingContinue = 3;
inline constexpr uint8_t kSubmodePrinting = 4;
inline constexpr uint8_t kSubmodePrintingLong = 5;

// The part of a status answer that tells whether the printer is busy.
struct TPrinterStatus {
  uint8_t Mode = 0;
  uint8_t Submode = 0;
  std::array<bool, 16> Flags{};
  uint8_t OperatorNumber = 0;
};

// Expands the status flags word: some bits are set when the condition holds, others when it
// does not.
std::array<bool, 16> ExpandStatusFlags(uint16_t word);

}  // namespace fiscal::device
