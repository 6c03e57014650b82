#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "printserver/net/session.h"

namespace printserver::net {

// The session list of one server. Two locks: the session lock, which the request handler holds
// around every session command so that they run one at a time, and the list's own short lock,
// so that a client connecting or leaving never waits behind a running command.
class TSessions {
 public:
  explicit TSessions(TSessionContext context) : context_(context) {}

  // The session lock: held for the whole of a session command, printer exchanges included.
  [[nodiscard]] std::unique_lock<std::mutex> CommandLock() {
    return std::unique_lock(commandMutex_);
  }

  // The session of the connection, created if it has none.
  TSession& Create(TConnectionId connection);
  // The session of the connection; raises "Сессия не найдена" when it has none. Only the
  // connection's own thread destroys its session, so the reference holds while it is served.
  TSession& Get(TConnectionId connection);
  // Removes the session of the connection and releases what it held on its current port.
  void Destroy(TConnectionId connection);
  // Destroys every session.
  void Clear();
  std::vector<TSessionInfo> List() const;
  // Closes the port of every session idle for longer than limitMs (TSession::CloseIdlePort).
  // Never waits for a running command.
  void CloseIdleSessions(int64_t limitMs);

 private:
  TSession* Find(TConnectionId connection);

  const TSessionContext context_;
  std::mutex commandMutex_;
  mutable std::mutex listMutex_;  // guards the fields below
  std::vector<std::unique_ptr<TSession>> sessions_;
  int32_t nextId_ = 1;
};

}  // namespace printserver::net
