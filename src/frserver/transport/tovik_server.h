#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frserver/core/server_core.h"
#include "frserver/core/server_settings.h"
#include "frserver/transport/listener.h"
#include "frserver/transport/object_count.h"
#include "frserver/transport/tcp_server.h"

namespace common {
class IClock;
}

namespace frserver::transport {

struct TTovikServerOptions {
  std::filesystem::path configPath;
  // The local socket: a listening socket handed over (by systemd), else one made at socketPath.
  int localListenSocket = -1;
  std::filesystem::path socketPath;
  TConnectionSettings connection;
};

// The FR server without a window: its settings and their file, the shared core with the port
// and client lists, and the two transports (the local socket, always on, and TCP while it is
// enabled). A window or the program's main loop drives it; every member is called from one
// thread.
class TTovikServer {
 public:
  TTovikServer(common::IClock& clock, TTovikServerOptions options);
  // Stops both transports; every object goes with its connection.
  ~TTovikServer();
  TTovikServer(const TTovikServer&) = delete;
  TTovikServer& operator=(const TTovikServer&) = delete;

  // Loads the settings and the port map, opens the local socket and applies the settings, which
  // starts TCP when it is enabled. Raises std::runtime_error when a transport cannot start.
  void Start();
  // What Start or Reload could not read in the settings file.
  const std::vector<std::string>& SettingsProblems() const { return problems_; }

  // Puts the settings in force: the TCP listener follows port and enabled state (confirmStop is
  // asked before connected TCP clients are cut off), the timers of every port follow the rest,
  // and the file is written when the values differ from what it holds. False when confirmStop
  // said no: the previous settings stay. Raises when TCP cannot start; TCPEnabled is then off.
  bool ApplySettings(const core::TServerSettings& wanted,
                     const TTCPServer::TConfirmStop& confirmStop);
  // Reads the file again and applies it, cutting TCP clients off when the port changes.
  void Reload();

  core::TServerCore& Core() { return core_; }
  core::TServerSettings Settings() { return core_.Settings().Get(); }
  TObjectCount& Objects() { return objects_; }
  int TcpPort() const { return tcp_->ListeningPort(); }

 private:
  TCallInterpreter::TFactory Factory(bool throughTcp);
  core::TServerSettings LoadFile();

  TTovikServerOptions options_;
  common::IClock& clock_;
  core::TServerCore core_;
  TObjectCount objects_;
  TObjectCount tcpObjects_;
  core::TServerSettings saved_;  // what the settings file holds
  std::vector<std::string> problems_;
  std::unique_ptr<TListener> local_;
  bool madeSocketFile_ = false;  // removed again at the end
  std::unique_ptr<TTCPServer> tcp_;
};

}  // namespace frserver::transport
