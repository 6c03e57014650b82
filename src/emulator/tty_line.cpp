#include "emulator/tty_line.h"

namespace emulator {

namespace {
// A write that cannot get out within this time is dropped with the line.
constexpr int kWriteDeadlineMs = 2000;
}  // namespace

TTtyLine::TTtyLine(const std::string& path, int baudRate) : device_(path) {
  device_.Configure(baudRate);
}

std::string TTtyLine::Read(size_t max, int timeoutMs) {
  std::string bytes(max, '\0');
  // Once a byte is in, take only what follows it at once.
  bytes.resize(device_.Read(bytes.data(), max, 1, timeoutMs));
  return bytes;
}

void TTtyLine::Write(const std::string& bytes) {
  device_.Write(bytes.data(), bytes.size(), kWriteDeadlineMs);
}

}  // namespace emulator
