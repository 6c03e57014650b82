#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "printserver/net/session.h"

namespace printserver::net {

// The session list of one server and the session lock.
class TSessions {
 public:
  explicit TSessions(TSessionContext context) : context_(context) {}

  [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  size_t Count() const { return sessions_.size(); }
  TSession& Item(size_t index) { return *sessions_[index]; }

  // These expect the caller to hold Lock().
  TSession& Create(TConnectionId connection);
  TSession* Find(TConnectionId connection);
  // Raises "Сессия не найдена" when the connection has no session.
  TSession& Get(TConnectionId connection);
  // Removes the session of the connection and releases what it held on its current port.
  void Destroy(TConnectionId connection);
  void Clear();
  // Closes the port of every session idle for longer than limitMs.
  void CloseIdleSessions(int64_t limitMs);

 private:
  const TSessionContext context_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<TSession>> sessions_;
  int32_t nextId_ = 1;
};

}  // namespace printserver::net
