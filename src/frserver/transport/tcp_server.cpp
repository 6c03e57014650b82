/*
 * Keeps a TListener on the configured TCP port while enabled. Apply restarts it when the port or
 * enabled state changed, asking confirmStop first when clients are connected; Stop closes
 * connections and waits kStopWaitMs for tcpObjects to reach zero.
 */
#include "frserver/transport/tcp_server.h"
#include "platform/tcp_socket.h"

#include <stdexcept>

namespace frserver::transport {

namespace {
constexpr int kStopWaitMs = 1000;
}

TTCPServer::TTCPServer(TConnectionSettings settings, common::IClock& clock,
                       TCallInterpreter::TFactory factory, TObjectCount& tcpObjects)
    : settings_(settings), clock_(clock), factory_(std::move(factory)), tcpObjects_(tcpObjects) {}

TTCPServer::~TTCPServer() {
  try {
    Stop();
  } catch (const std::exception&) {
    // Stop threw and kept the listener; resetting it leaves the TListener destructor to end and
    // join the connections.
    listener_.reset();  // waits for the connections' threads themselves
  }
}

bool TTCPServer::Apply(const TConfirmStop& confirmStop) {
  // Example: listening on 211 with the port set to 212 fails this test, so the old listener stops
  // after confirmation and a new one starts.
  if (!(listener_ && port_ == listeningConfigured_ && enabled_)) {
    if (!ConfirmStop(confirmStop)) return false;
  }
  if (enabled_ && !listener_) Start();
  return true;
}

bool TTCPServer::ConfirmStop(const TConfirmStop& confirmStop) {
  if (listener_ && ConnectionCount() > 0 && !(confirmStop && confirmStop())) return false;
  Stop();
  return true;
}

void TTCPServer::Stop() {
  if (!listener_) return;
  if (listener_->ConnectionCount() > 0) {
    listener_->CloseConnections();
    if (!tcpObjects_.WaitForZero(kStopWaitMs)) {
      throw std::runtime_error("Истек таймаут. Не удается закрыть COM вызов");
    }
  }
  listener_.reset();
}

void TTCPServer::Start() {
  Stop();
  listener_ = std::make_unique<TListener>(platform::OpenTcpListenSocket(port_), settings_, clock_,
                                          factory_);
  listeningConfigured_ = port_;
}

}  // namespace frserver::transport
