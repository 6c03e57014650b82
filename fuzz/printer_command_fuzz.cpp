// frsim takes command data from any host: every sequence of commands must be answered with the
// code it asked for, in one frame, and never bring the virtual printer down. The input is split
// into commands at each length byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/clock.h"
#include "emulator/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static common::TManualClock clock;
  emulator::TPrinterConfig config;
  config.lineTimeMs = 0;
  config.clock = &clock;
  emulator::TPrinter printer(config);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const size_t length = std::min<size_t>(static_cast<uint8_t>(rest[0]), rest.size() - 1);
    const std::string_view command = rest.substr(1, length);
    rest.remove_prefix(1 + length);
    if (command.empty()) continue;
    const std::string answer = printer.Execute(command);
    if (answer.empty() || answer[0] != command[0] || answer.size() > 255) std::abort();
  }
  return 0;
}
