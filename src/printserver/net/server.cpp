/*
 * Start builds one TRun holding the port table, session list, request handler and TCP listener,
 * and stores it only once the listener is listening; Stop takes it apart again. A null run_ is the
 * only sign of a stopped server, and Port, CheckSessionTimeouts, Sessions and Ports all check it.
 */
#include "printserver/net/server.h"

#include <stdexcept>
#include <stop_token>

#include "common/log_file.h"
#include "common/version.h"
#include "fiscal/device/program_models.h"
#include "printserver/net/port_table.h"
#include "printserver/net/request_handler.h"
#include "printserver/net/sessions.h"
#include "printserver/net/tcp_listener.h"

namespace printserver::net {

namespace {
constexpr int64_t kMsPerSecond = 1000;
}

// Everything that lives from a start to the next stop. The listener is declared last, so that
// it ends the connections before the sessions and ports they use go away.
struct TServer::TRun {
  // Members are built in declaration order, so stop exists before its token is handed out. Seconds
  // are widened to int64_t before multiplying: INT32_MAX seconds times 1000 would overflow 32
  // bits.
  TRun(const TServerParams& params, const platform::TPortMap& portMap, common::IClock& clock)
      : ports(portMap, stop.get_token()),
        sessions(TSessionContext{ports, clock, stop.get_token(),
                                 int64_t{params.PrintWaitTimeout} * kMsPerSecond,
                                 params.StatusCommand(), fiscal::device::LoadProgramModels()}),
        handler(sessions, ports, portMap, stop.get_token()),
        listener({[this](TConnectionId connection) { sessions.Create(connection); },
                  [this](TConnectionId connection, const std::string& line) {
                    return handler.Handle(connection, line);
                  },
                  [this](TConnectionId connection) { sessions.Destroy(connection); }}) {}

  std::stop_source stop;  // requested first when the server stops
  TPorts ports;
  TSessions sessions;
  TRequestHandler handler;
  TTcpListener listener;
};

TServer::TServer(std::filesystem::path configPath, common::IClock& clock)
    : clock_(clock), params_(std::move(configPath)) {}

TServer::~TServer() { Stop(); }

void TServer::Start() {
  // A second Start while running does nothing. Settings come from the file only on the first
  // Start; later starts use params_ as it stands, changes made through Params() included.
  if (run_) return;
  if (!paramsLoaded_) {
    params_.Load(portMap_);
    paramsLoaded_ = true;
  }
  common::Log().SetEnabled(params_.LogEnabled);
  common::Log().Debug("TServer.StartServer");
  // Kept local until the listener is up: if Start throws, the partial run is destroyed here and
  // run_ stays null.
  auto run = std::make_unique<TRun>(params_, portMap_, clock_);
  run->listener.Start(params_.TCPPort);
  run_ = std::move(run);
  common::Log().Debug("TServer.Create");
  common::Log().Info("ServerVersion: " + common::VersionString());
}

void TServer::Stop() {
  if (!run_) return;
  // The stop is requested first, so that commands waiting for a port or for printing give up
  // rather than keep their connections busy.
  run_->stop.request_stop();
  run_->listener.Stop();
  run_->sessions.Clear();
  run_->ports.Clear();
  run_.reset();
}

bool TServer::IsActive() const { return run_ != nullptr; }

int TServer::Port() const { return run_ ? run_->listener.Port() : 0; }

void TServer::CheckSessionTimeouts() {
  if (!run_ || !params_.SessionTimeoutEnabled) return;
  run_->sessions.CloseIdleSessions(int64_t{params_.SessionTimeout} * kMsPerSecond);
}

TSessions& TServer::Sessions() {
  if (!run_) throw std::logic_error("The print server is not running");
  return run_->sessions;
}

TPorts& TServer::Ports() {
  if (!run_) throw std::logic_error("The print server is not running");
  return run_->ports;
}

}  // namespace printserver::net
