#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "frserver/transport/call_interpreter.h"

namespace common {
class IClock;
}

namespace frserver::transport {

struct TConnectionSettings {
  // A connection silent for longer is closed.
  int64_t inactivityMs = 100 * 60 * 1000;
  // How often, in real time, a silent connection looks at the clock.
  int checkIntervalMs = 60000;
};

// A Unix stream socket at path, readable and writable by this user only; its directory is made
// when missing. A stale socket file is replaced, one another server answers on is not: that
// raises std::runtime_error.
int OpenUnixListenSocket(const std::filesystem::path& path);

// Accepts connections on a listening socket and serves each on a thread of its own: call blocks
// in, result blocks out, through an interpreter that owns the connection's objects. A connection
// ends on a malformed block, on inactivity, when its peer goes, or on Stop.
class TListener {
 public:
  // Takes the listening socket over.
  TListener(int listenSocket, TConnectionSettings settings, common::IClock& clock,
            TCallInterpreter::TFactory factory);
  // Stops listening and ends every connection; returns when their threads have finished.
  ~TListener();
  TListener(const TListener&) = delete;
  TListener& operator=(const TListener&) = delete;

  // The TCP port listened on; 0 for a Unix socket.
  int Port() const { return port_; }
  size_t ConnectionCount();
  // Shuts every connection down; their threads end and free their objects soon after.
  void CloseConnections();

 private:
  struct TConnection {
    int socket = -1;
    std::atomic<bool> finished{false};
    std::jthread thread;
  };

  void AcceptLoop(std::stop_token stop);
  void Serve(TConnection& connection, std::stop_token stop);
  void ReapFinished();

  const int listenSocket_;
  const int wakeFd_;
  int port_ = 0;
  TConnectionSettings settings_;
  common::IClock& clock_;
  TCallInterpreter::TFactory factory_;
  std::mutex connectionsMutex_;
  std::list<std::unique_ptr<TConnection>> connections_;
  std::jthread acceptThread_;
};

}  // namespace frserver::transport
