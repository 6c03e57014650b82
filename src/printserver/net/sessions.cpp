/*
 * Sessions are owned pointers in a vector, looked up by connection under listMutex_. Ids come from
 * nextId_: they start at 1 and are not reused.
 */
#include "printserver/net/sessions.h"

#include <algorithm>
#include <stdexcept>

namespace printserver::net {

// Linear search; callers must already hold listMutex_.
TSession* TSessions::Find(TConnectionId connection) {
  for (auto& session : sessions_) {
    if (session->Connection() == connection) return session.get();
  }
  return nullptr;
}

TSession& TSessions::Create(TConnectionId connection) {
  std::scoped_lock lock(listMutex_);
  // A repeated Create for the same connection returns the existing session.
  if (TSession* existing = Find(connection)) return *existing;
  sessions_.push_back(std::make_unique<TSession>(nextId_++, connection, context_));
  return *sessions_.back();
}

TSession& TSessions::Get(TConnectionId connection) {
  std::scoped_lock lock(listMutex_);
  if (TSession* session = Find(connection)) return *session;
  throw std::runtime_error("Сессия не найдена");
}

void TSessions::Destroy(TConnectionId connection) {
  std::unique_ptr<TSession> session;
  {
    std::scoped_lock lock(listMutex_);
    const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                                 [&](const auto& s) { return s->Connection() == connection; });
    if (it == sessions_.end()) return;
    // The session is taken out under the list lock, but its port is released after that lock is
    // dropped, so connecting or leaving never waits on the port table. The session is deleted when
    // this function returns.
    session = std::move(*it);
    sessions_.erase(it);
  }
  try {
    session->ReleaseCurrentPort();
  } catch (const std::exception&) {
    // Closing a port that is already gone changes nothing for the client that left.
  }
}

void TSessions::Clear() {
  for (;;) {
    TConnectionId connection = 0;
    {
      std::scoped_lock lock(listMutex_);
      // Destroy locks the list itself, so the lock is dropped before calling it.
      if (sessions_.empty()) return;
      connection = sessions_.front()->Connection();
    }
    Destroy(connection);
  }
}

std::vector<TSessionInfo> TSessions::List() const {
  std::scoped_lock lock(listMutex_);
  std::vector<TSessionInfo> list;
  for (const auto& session : sessions_) list.push_back(session->Info());
  return list;
}

void TSessions::CloseIdleSessions(int64_t limitMs) {
  std::scoped_lock lock(listMutex_);
  for (auto& session : sessions_) {
    // The session must be idle strictly longer than the limit: with 10000 ms, a session idle
    // exactly 10000 ms is left alone.
    if (session->IdleMilliseconds() > limitMs) session->CloseIdlePort();
  }
}

}  // namespace printserver::net
