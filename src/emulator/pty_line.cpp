#include "emulator/pty_line.h"

namespace emulator {

std::string TPtyLine::Read(size_t max, int timeoutMs) {
  // When paced, bytes come in one at a time, each after its time on the line.
  const std::string bytes = pty_.Read(receivePacer_.BaudRate() > 0 ? 1 : max, timeoutMs);
  receivePacer_.Pace(bytes.size());
  return bytes;
}

void TPtyLine::Write(const std::string& bytes) {
  if (sendPacer_.BaudRate() == 0) {
    pty_.Write(bytes);
    return;
  }
  for (char byte : bytes) {
    pty_.Write(std::string(1, byte));
    sendPacer_.Pace(1);
  }
}

}  // namespace emulator
