#include "emulator/line_pacer.h"

#include <chrono>
#include <thread>

namespace emulator {

void TLinePacer::Pace(size_t count) const {
  const int baudRate = baudRate_;
  if (baudRate == 0 || count == 0) return;
  std::this_thread::sleep_for(std::chrono::microseconds(count * 10 * 1'000'000 / baudRate));
}

}  // namespace emulator
