#pragma once

#include <filesystem>
#include <memory>

#include "common/clock.h"
#include "platform/port_map.h"
#include "printserver/net/server_params.h"

namespace printserver::net {

class TPorts;
class TSessions;

// The print server: its settings with the port map, and while it runs its listener with the
// command table, its session list and its port table. Start, stop and the idle check are driven by
// a window or a daemon loop, from one thread. Nothing of it is shared with another server in the
// process.
class TServer {
 public:
  // The settings come from configPath; every wait and idle time is measured with the clock.
  explicit TServer(std::filesystem::path configPath, common::IClock& clock = common::SystemClock());
  ~TServer();
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;

  // Loads the settings on first use, switches the log as they say and starts listening.
  // Raises std::runtime_error when the port cannot be listened on.
  void Start();
  // Ends every connection, destroys every session and closes every port.
  void Stop();
  bool IsActive() const;
  // The TCP port listened on (the one chosen when the settings ask for port 0).
  int Port() const;
  // Closes the ports of idle sessions when the settings ask for it; returns at once even while a
  // session command runs.
  void CheckSessionTimeouts();

  TServerParams& Params() { return params_; }
  // The session list and the port table; only while the server is active.
  TSessions& Sessions();
  TPorts& Ports();

 private:
  struct TRun;

  common::IClock& clock_;
  TServerParams params_;
  platform::TPortMap portMap_;
  bool paramsLoaded_ = false;
  std::unique_ptr<TRun> run_;
};

}  // namespace printserver::net
