#pragma once

#include <memory>
#include <string>

#include "common/clock.h"
#include "emulator/frsim.h"
#include "frserver/core/client_rows.h"
#include "frserver/core/port_rows.h"
#include "frserver/core/server_core.h"
#include "frserver/core/tovik.h"

namespace frserver_testing {

// A server core on a manual clock with frsim on COM1, and the short status request frame.
class TTovikFixture {
 public:
  static constexpr int kCom = 1;

  TTovikFixture();
  // The rows' handler goes before the rows do.
  ~TTovikFixture();

  std::unique_ptr<frserver::core::TTovik> NewClient() {
    return std::make_unique<frserver::core::TTovik>(core_);
  }
  // The shared port of COM1; it must exist.
  frserver::core::TPort& Port(int portNumber = kCom);
  void SetSettings(bool autoPortClose, bool autoRecCancel, int32_t closeTimeoutMs);

  common::TManualClock clock_;
  emulator::TFrsim printer_;
  frserver::core::TServerCore core_{clock_};
  // The clients list as a window would show it.
  frserver::core::TClientRows rows_{core_.Clients()};
  frserver::core::TPortRows portRows_{core_.Ports()};
};

// The hexadecimal text of the frame of that command data.
std::string FrameText(const std::string& commandData);
// The short status request with password 30.
std::string StatusRequestText();

}  // namespace frserver_testing
