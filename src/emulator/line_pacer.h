#pragma once

#include <atomic>
#include <cstddef>

namespace emulator {

// Makes a pseudo-terminal as slow as a serial line: every byte takes 10 bit times (start bit,
// 8 data bits, stop bit). Thread-safe.
class TLinePacer {
 public:
  // 0 switches pacing off.
  void SetBaudRate(int baudRate) { baudRate_ = baudRate > 0 ? baudRate : 0; }
  int BaudRate() const { return baudRate_; }
  // Sleeps as long as count bytes take on the line.
  void Pace(size_t count) const;

 private:
  std::atomic<int> baudRate_{0};
};

}  // namespace emulator
