#pragma once

#include "emulator/byte_line.h"
#include "emulator/line_pacer.h"
#include "platform/pseudo_terminal.h"

namespace emulator {

// A new pseudo-terminal; hosts open its slave path as their serial port.
class TPtyLine final : public IByteLine {
 public:
  const std::string& Path() const override { return pty_.SlavePath(); }
  std::string Read(size_t max, int timeoutMs) override;
  void Write(const std::string& bytes) override;
  void SetBaudRate(int baudRate) override {
    receivePacer_.SetBaudRate(baudRate);
    sendPacer_.SetBaudRate(baudRate);
  }

 private:
  platform::TPseudoTerminal pty_;
  TLinePacer receivePacer_;
  TLinePacer sendPacer_;
};

}  // namespace emulator
