/*
 * Owns the server's ports and counts their holders: TPortLink acquires a port by number, making it
 * on first use, and releases it, destroying it with the last holder. Acquire and Release notify
 * after leaving mutex_, but AdminUnlock and AdminUnlockAll unlock under it, so their lock-change
 * notifications run with mutex_ held.
 */
#include "frserver/core/ports.h"

#include <algorithm>

namespace frserver::core {

TPorts::TPorts(TPortEnvironment environment) : environment_(environment) {}

TPorts::~TPorts() = default;

void TPorts::SetOnChange(TOnChange onChange) {
  std::scoped_lock lock(onChangeMutex_);
  onChange_ = std::move(onChange);
}

void TPorts::Notify(int32_t portId, EPortChange kind) {
  // The callback is copied under onChangeMutex_ and called outside it, so SetOnChange from another
  // thread neither races with a running callback nor waits for it.
  TOnChange onChange;
  {
    std::scoped_lock lock(onChangeMutex_);
    onChange = onChange_;
  }
  if (onChange) onChange(portId, kind);
}

TPort* TPorts::FindByNumber(int32_t portNumber) {
  for (auto& entry : entries_) {
    if (entry.port->PortNumber() == portNumber) return entry.port.get();
  }
  return nullptr;
}

TPort* TPorts::FindById(int32_t portId) {
  for (auto& entry : entries_) {
    if (entry.port->PortId() == portId) return entry.port.get();
  }
  return nullptr;
}

TPort& TPorts::Acquire(int32_t portNumber) {
  TPort* port = nullptr;
  bool added = false;
  {
    std::scoped_lock lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [portNumber](const TEntry& entry) {
      return entry.port->PortNumber() == portNumber;
    });
    if (it == entries_.end()) {
      // Ids come from an ever-increasing counter, so a port remade for the same number gets a new
      // id and an old row cannot match it.
      entries_.push_back({std::make_unique<TPort>(*this, nextPortId_++, portNumber), 0});
      it = std::prev(entries_.end());
      added = true;
    }
    // Two links to the same number give holders 2; the first Release only counts down.
    ++it->holders;
    port = it->port.get();
  }
  if (added) Notify(port->PortId(), EPortChange::kAdded);
  return *port;
}

void TPorts::Release(TPort& port) {
  const int32_t portId = port.PortId();
  {
    std::scoped_lock lock(mutex_);
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&port](const TEntry& entry) {
      return entry.port.get() == &port;
    });
    // An unknown port, or one that still has holders, changes nothing and notifies nothing.
    if (it == entries_.end() || --it->holders > 0) return;
    // Destroyed under the list lock, so that the device is closed before a new port for the
    // same number can open it. This waits for a timer event of the port that runs now.
    entries_.erase(it);
  }
  Notify(portId, EPortChange::kRemoved);
}

void TPorts::ApplyTimerSettingsToAll() {
  std::scoped_lock lock(mutex_);
  for (auto& entry : entries_) entry.port->ApplyTimerSettings();
}

bool TPorts::AdminUnlock(int32_t portNumber) {
  std::scoped_lock lock(mutex_);
  TPort* port = FindByNumber(portNumber);
  if (port) port->Unlock(std::nullopt);
  return port != nullptr;
}

void TPorts::AdminUnlockAll() {
  std::scoped_lock lock(mutex_);
  for (auto& entry : entries_) entry.port->Unlock(std::nullopt);
}

TPortLink::TPortLink(const TPortsLink& ports, int32_t portNumber)
    : ports_(ports), port_(ports.Ports().Acquire(portNumber)) {}

TPortLink::~TPortLink() { ports_.Ports().Release(port_); }

}  // namespace frserver::core
