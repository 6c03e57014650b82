#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "frserver/transport/listener.h"

namespace frserver::transport {

// The TCP transport: a listener on the configured port while it is enabled.
class TTCPServer {
 public:
  // Asked before connected clients are cut off; false keeps the listener as it is.
  using TConfirmStop = std::function<bool()>;

  // tcpObjects counts the objects made through this transport's connections.
  TTCPServer(TConnectionSettings settings, common::IClock& clock,
             TCallInterpreter::TFactory factory, TObjectCount& tcpObjects);
  // Stops listening; a stop that times out leaves the connections to the listener's end.
  ~TTCPServer();
  TTCPServer(const TTCPServer&) = delete;
  TTCPServer& operator=(const TTCPServer&) = delete;

  void SetPort(int32_t port) { port_ = port; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // Makes the listener match port and enabled state; false when confirmStop refused to cut
  // connected clients off. Raises std::runtime_error when the port cannot be listened on or
  // the old listener's objects do not go in time.
  bool Apply(const TConfirmStop& confirmStop);
  // Stops the listener unless it has connections and confirmStop says no.
  bool ConfirmStop(const TConfirmStop& confirmStop);
  // Closes every connection and waits for their objects; raises "Истек таймаут. Не удается
  // закрыть COM вызов" (keeping the listener) when they are not gone within a second.
  void Stop();
  void Start();

  // The port listened on (the one chosen when the setting is 0); 0 when not listening.
  int ListeningPort() const { return listener_ ? listener_->Port() : 0; }
  size_t ConnectionCount() { return listener_ ? listener_->ConnectionCount() : 0; }

 private:
  TConnectionSettings settings_;
  common::IClock& clock_;
  TCallInterpreter::TFactory factory_;
  TObjectCount& tcpObjects_;
  int32_t port_ = 211;
  bool enabled_ = false;
  int32_t listeningConfigured_ = 0;  // the port setting the listener was started with
  std::unique_ptr<TListener> listener_;
};

}  // namespace frserver::transport
