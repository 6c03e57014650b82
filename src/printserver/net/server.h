#pragma once

#include <memory>

#include "printserver/net/tcp_listener.h"

namespace printserver::net {

// The print server: its listener with the command table, and the start, stop and idle check
// that a window or a daemon loop drives.
class TServer {
 public:
  TServer();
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
  // Closes the ports of idle sessions when the settings ask for it.
  void CheckSessionTimeouts();

 private:
  std::unique_ptr<TTcpListener> listener_;
  bool paramsLoaded_ = false;
};

}  // namespace printserver::net
