#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

#include "frserver/core/clients.h"
#include "frserver/core/executor.h"
#include "frserver/core/ports.h"
#include "frserver/core/server_settings.h"
#include "frserver/core/timers.h"
#include "platform/port_map.h"

namespace common {
class IClock;
}

namespace frserver::core {

// What the FR server's objects share: the main executor with the timers, the settings in force,
// the COM port map, the port list, the client list and the client numbering. One per server;
// every client object must be gone before it goes.
class TServerCore {
 public:
  explicit TServerCore(common::IClock& clock);
  ~TServerCore();
  TServerCore(const TServerCore&) = delete;
  TServerCore& operator=(const TServerCore&) = delete;

  TExecutor& Executor() { return executor_; }
  TSettingsHolder& Settings() { return settings_; }
  platform::TPortMap& PortMap() { return portMap_; }
  const TPortsLink& PortsLink() const { return portsLink_; }
  TPorts& Ports() { return portsLink_.Ports(); }
  const TClientsLink& ClientsLink() const { return clientsLink_; }
  TClients& Clients() { return clientsLink_.Clients(); }
  int32_t NextClientNumber() { return nextClientNumber_++; }
  // Ends every wait for a printer, now and later: the server is going.
  void RequestStop() { stop_.request_stop(); }

  // Change notifications of the two lists, delivered in order on the main executor.
  void SetOnPortsChange(TPorts::TOnChange onChange);
  void SetOnClientsChange(TClients::TOnChange onChange);

 private:
  TExecutor executor_;
  TTimers timers_;
  TSettingsHolder settings_;
  platform::TPortMap portMap_;
  std::stop_source stop_;
  std::atomic<int32_t> nextClientNumber_{1};
  std::mutex handlersMutex_;
  TPorts::TOnChange onPortsChange_;
  TClients::TOnChange onClientsChange_;
  TPortsLink portsLink_;
  TClientsLink clientsLink_;
};

}  // namespace frserver::core
