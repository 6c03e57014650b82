#include "printserver/net/sessions.h"

#include <algorithm>
#include <stdexcept>

namespace printserver::net {

TSession& TSessions::Create(TConnectionId connection) {
  if (TSession* existing = Find(connection)) return *existing;
  sessions_.push_back(std::make_unique<TSession>(nextId_++, connection, context_));
  return *sessions_.back();
}

TSession* TSessions::Find(TConnectionId connection) {
  for (auto& session : sessions_) {
    if (session->Connection() == connection) return session.get();
  }
  return nullptr;
}

TSession& TSessions::Get(TConnectionId connection) {
  if (TSession* session = Find(connection)) return *session;
  throw std::runtime_error("Сессия не найдена");
}

void TSessions::Destroy(TConnectionId connection) {
  const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                               [&](const auto& s) { return s->Connection() == connection; });
  if (it == sessions_.end()) return;
  std::unique_ptr<TSession> session = std::move(*it);
  sessions_.erase(it);
  try {
    session->ReleaseCurrentPort();
  } catch (const std::exception&) {
    // Closing a port that is already gone changes nothing for the client that left.
  }
}

void TSessions::Clear() {
  while (!sessions_.empty()) Destroy(sessions_.front()->Connection());
}

void TSessions::CloseIdleSessions(int64_t limitMs) {
  for (auto& session : sessions_) {
    if (session->IdleMilliseconds() > limitMs) session->ClosePort();
  }
}

}  // namespace printserver::net
