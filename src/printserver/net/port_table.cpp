/*
 * Looks up and creates port table entries, and counts the session commands that use each port.
 * Find and FindOrCreate take no lock, so callers such as TPortUse hold TPorts::Lock around them.
 * Clear and the unlocks take the lock themselves.
 */
#include "printserver/net/port_table.h"

namespace printserver::net {

TPort* TPorts::Find(int portNumber) {
  for (auto& port : ports_) {
    if (port->PortNumber() == portNumber) return port.get();
  }
  return nullptr;
}

TPort& TPorts::FindOrCreate(int portNumber) {
  if (TPort* port = Find(portNumber)) return *port;
  // A new entry gets its device path from the port map and the server's stop token.
  ports_.push_back(std::make_unique<TPort>(portNumber, portMap_.DevicePath(portNumber), stop_));
  return *ports_.back();
}

void TPorts::Clear() {
  auto lock = Lock();
  ports_.clear();
}

void TPorts::UnlockAll() {
  auto lock = Lock();
  for (auto& port : ports_) port->SetLocker(kNoSession);
}

void TPorts::UnlockOne(int portNumber) {
  auto lock = Lock();
  if (TPort* port = Find(portNumber)) port->SetLocker(kNoSession);
}

TPortUse::TPortUse(TPorts& ports, int portNumber) : ports_(ports) {
  auto lock = ports_.Lock();
  port_ = &ports_.FindOrCreate(portNumber);
  // The count changes under the table lock, and InUse reads it.
  ++port_->users_;
}

TPortUse::~TPortUse() {
  auto lock = ports_.Lock();
  --port_->users_;
}

}  // namespace printserver::net
