#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

namespace emulator {

// Makes one direction of a pseudo-terminal as slow as a serial line: every byte takes 10 bit
// times (start bit, 8 data bits, stop bit). The rate may be changed from any thread; Pace is
// called from one thread only.
class TLinePacer {
 public:
  // 0 switches pacing off.
  void SetBaudRate(int baudRate) { baudRate_ = baudRate > 0 ? baudRate : 0; }
  int BaudRate() const { return baudRate_; }
  // Waits until count more bytes would have passed the line. The times add up against the
  // clock rather than sleep by sleep, so a late wake-up does not slow the line down.
  void Pace(size_t count);

 private:
  std::atomic<int> baudRate_{0};
  std::chrono::steady_clock::time_point lineFreeAt_{};
};

}  // namespace emulator
