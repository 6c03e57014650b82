#include "fiscal/device/port_codes.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fiscal::device {

namespace {

constexpr std::array<int32_t, 7> kBaudRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
// What the printer reports for a code it does not know.
constexpr uint8_t kFallbackBaudCode = 1;
constexpr uint8_t kLargestTimeoutCode = 255;

// The nearest integer; a quotient exactly halfway goes to the even neighbour.
int32_t RoundHalfEven(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace

uint8_t BaudRateToCode(int32_t baudRate) {
  for (size_t code = 0; code < kBaudRates.size(); ++code) {
    if (kBaudRates[code] == baudRate) return static_cast<uint8_t>(code);
  }
  // Never a code for another rate: the printer would switch to a speed the host does not use.
  throw std::invalid_argument("Baud rate " + std::to_string(baudRate) +
                              " is not one the printer supports");
}

int32_t CodeToBaudRate(uint8_t code) {
  return code < kBaudRates.size() ? kBaudRates[code] : kBaudRates[kFallbackBaudCode];
}

uint8_t TimeoutToCode(int32_t timeoutMs) {
  const auto t = static_cast<uint32_t>(timeoutMs);
  if (t <= 150) return static_cast<uint8_t>(t);
  if (t <= 15000) return static_cast<uint8_t>(RoundHalfEven(t / 150.0) + 149);
  if (t <= 105000) return static_cast<uint8_t>(RoundHalfEven(t / 15000.0) + 248);
  // Longer than the printer can wait: its longest wait, not the low byte of the number.
  return kLargestTimeoutCode;
}

int32_t CodeToTimeout(uint8_t code) {
  if (code <= 150) return code;
  if (code <= 249) return (code - 149) * 150;
  return (code - 248) * 15000;
}

}  // namespace fiscal::device
