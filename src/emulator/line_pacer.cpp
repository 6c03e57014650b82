/*
 * Slows byte writes so that they go out no faster than a serial line would carry them.
 */
#include "emulator/line_pacer.h"

#include <algorithm>
#include <thread>

namespace emulator {

void TLinePacer::Pace(size_t count) {
  const int baudRate = baudRate_;
  if (baudRate == 0 || count == 0) return;
  const auto now = std::chrono::steady_clock::now();
  // At 10 bits per byte, 12 bytes at 9600 baud push the deadline 12500 µs further.
  lineFreeAt_ =
      std::max(lineFreeAt_, now) + std::chrono::microseconds(count * 10 * 1'000'000 / baudRate);
  std::this_thread::sleep_until(lineFreeAt_);
}

}  // namespace emulator
