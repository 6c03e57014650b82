#pragma once

#include "emulator/byte_line.h"
#include "platform/serial_device.h"

namespace emulator {

// A real serial port (a USB adapter, a null-modem cable to the host).
class TTtyLine final : public IByteLine {
 public:
  // Opens the tty raw 8N1; a baud rate of 0 keeps its present speed. Raises ESystemError.
  TTtyLine(const std::string& path, int baudRate);

  const std::string& Path() const override { return device_.Path(); }
  std::string Read(size_t max, int timeoutMs) override;
  void Write(const std::string& bytes) override;
  // Waits for the bytes written so far to leave at the old speed first.
  void SetBaudRate(int baudRate) override {
    device_.Drain();
    device_.Configure(baudRate);
  }

 private:
  platform::TSerialDevice device_;
};

}  // namespace emulator
