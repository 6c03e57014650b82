#pragma once

#include <cstddef>
#include <string>

namespace emulator {

// The printer's end of the serial line: a pseudo-terminal or a real tty.
class IByteLine {
 public:
  virtual ~IByteLine() = default;
  // The path a host opens to reach the printer.
  virtual const std::string& Path() const = 0;
  // Up to max bytes, waiting at most timeoutMs for the first; empty when none came.
  virtual std::string Read(size_t max, int timeoutMs) = 0;
  virtual void Write(const std::string& bytes) = 0;
  // The line's speed in bits per second; 0 leaves a pseudo-terminal as fast as it can go.
  virtual void SetBaudRate(int baudRate) = 0;
};

}  // namespace emulator
