/*
 * Builds the shared server state and relays change notices from the port and client lists to
 * handlers that may be set later. Each notice is posted to the main executor. The executor reads
 * the current handler under handlersMutex_ only when the notice runs, so a handler set or cleared
 * between the post and the run is the one that applies.
 */
#include "frserver/core/server_core.h"

namespace frserver::core {

TServerCore::TServerCore(common::IClock& clock)
    : executor_(clock),
      timers_(executor_),
      portsLink_(std::make_shared<TPorts>(
          TPortEnvironment{timers_, settings_, portMap_, stop_.get_token()})),
      clientsLink_(std::make_shared<TClients>()) {
  Ports().SetOnChange([this](int32_t portId, EPortChange kind) {
    executor_.Post([this, portId, kind] {
      TPorts::TOnChange handler;
      {
        std::scoped_lock lock(handlersMutex_);
        handler = onPortsChange_;
      }
      if (handler) handler(portId, kind);
    });
  });
  Clients().SetOnChange([this](int32_t clientNumber, EClientChange kind) {
    executor_.Post([this, clientNumber, kind] {
      TClients::TOnChange handler;
      {
        std::scoped_lock lock(handlersMutex_);
        handler = onClientsChange_;
      }
      if (handler) handler(clientNumber, kind);
    });
  });
}

// The list notices are unhooked first so no new posts capture this. Sync then deals with the posts
// already queued before the members they use are destroyed.
TServerCore::~TServerCore() {
  Ports().SetOnChange(nullptr);
  Clients().SetOnChange(nullptr);
  executor_.Sync();
}

void TServerCore::SetOnPortsChange(TPorts::TOnChange onChange) {
  std::scoped_lock lock(handlersMutex_);
  onPortsChange_ = std::move(onChange);
}

void TServerCore::SetOnClientsChange(TClients::TOnChange onChange) {
  std::scoped_lock lock(handlersMutex_);
  onClientsChange_ = std::move(onChange);
}

}  // namespace frserver::core
