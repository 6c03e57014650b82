#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "emulator/byte_line.h"
#include "emulator/fault_switches.h"

namespace emulator {

// The printer's side of the link protocol: NAK to ENQ when it has nothing to say, ACK and its
// answer when an answer is waiting; every frame checked by its LRC; an answer stays waiting
// until the host acknowledges it, and is sent again on the next ENQ.
class TLinkSide {
 public:
  // Runs one command: command data in, answer data out.
  using TCommandRunner = std::function<std::string(std::string_view)>;

  struct TSettings {
    int interByteTimeoutMs = 50;  // a frame that stops for longer is dropped
    bool log = false;             // byte traffic to the common log
  };

  // afterAnswer (may be empty) runs once the answer to a command has been written the first time.
  TLinkSide(IByteLine& line, TFaultSwitches& faults, TCommandRunner runner, TSettings settings,
            std::function<void()> afterAnswer = {});

  // Serves the line until a stop is asked for; calls idle between bytes, at least every 20 ms.
  void Serve(std::stop_token stop, const std::function<void()>& idle);

 private:
  void OnEnq();
  void OnFrame();
  void SendAnswer();
  void Write(const std::string& bytes);

  IByteLine& line_;
  TFaultSwitches& faults_;
  TCommandRunner runner_;
  TSettings settings_;
  std::function<void()> afterAnswer_;
  std::string pending_;  // the answer frame not yet acknowledged
  bool awaitingAck_ = false;
};

}  // namespace emulator
