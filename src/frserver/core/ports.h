#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "frserver/core/port.h"
#include "frserver/core/server_settings.h"

namespace platform {
class TPortMap;
}

namespace frserver::core {

class TTimers;

enum class EPortChange { kAdded = 0, kRemoved = 1, kLockChanged = 2 };

// What every port of a server works with.
struct TPortEnvironment {
  TTimers& timers;
  const TSettingsHolder& settings;
  const platform::TPortMap& portMap;
  std::stop_token stop;  // the server's end: every wait for a line ends
};

// The server's port list. A port is made by the first TPortLink for its number and goes with
// the last one. The list lock guards lookups and is taken whenever a port is made or removed.
class TPorts {
 public:
  // Called on the thread that changed the port, with no lock of the list held.
  using TOnChange = std::function<void(int32_t portId, EPortChange kind)>;

  explicit TPorts(TPortEnvironment environment);
  ~TPorts();
  TPorts(const TPorts&) = delete;
  TPorts& operator=(const TPorts&) = delete;

  const TPortEnvironment& Environment() const { return environment_; }
  void SetOnChange(TOnChange onChange);
  void Notify(int32_t portId, EPortChange kind);

  [[nodiscard]] std::unique_lock<std::mutex> EnterLock() { return std::unique_lock(mutex_); }
  // These expect EnterLock held; a port found stays while it is held.
  TPort* FindByNumber(int32_t portNumber);
  TPort* FindById(int32_t portId);
  size_t Count() const { return entries_.size(); }
  TPort& Item(size_t index) { return *entries_[index].port; }

  // These take the list lock themselves.
  void ApplyTimerSettingsToAll();
  // Unlocks the port with that number, whoever holds it; false when there is none.
  bool AdminUnlock(int32_t portNumber);
  void AdminUnlockAll();

 private:
  friend class TPortLink;
  struct TEntry {
    std::unique_ptr<TPort> port;
    int holders = 0;
  };
  TPort& Acquire(int32_t portNumber);
  void Release(TPort& port);

  TPortEnvironment environment_;
  std::mutex mutex_;
  std::vector<TEntry> entries_;
  std::mutex onChangeMutex_;
  TOnChange onChange_;
  std::atomic<int32_t> nextPortId_{1};
};

// Keeps the server's port list alive for its holder.
class TPortsLink {
 public:
  explicit TPortsLink(std::shared_ptr<TPorts> ports) : ports_(std::move(ports)) {}
  TPorts& Ports() const { return *ports_; }

 private:
  std::shared_ptr<TPorts> ports_;
};

// Holds one port: finds it by number or makes it, and removes it when it was the last holder.
class TPortLink {
 public:
  TPortLink(const TPortsLink& ports, int32_t portNumber);
  ~TPortLink();
  TPortLink(const TPortLink&) = delete;
  TPortLink& operator=(const TPortLink&) = delete;

  TPort& Port() const { return port_; }

 private:
  TPortsLink ports_;
  TPort& port_;
};

}  // namespace frserver::core
