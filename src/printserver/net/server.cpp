#include "printserver/net/server.h"

#include "common/log_file.h"
#include "common/version.h"
#include "printserver/net/port_table.h"
#include "printserver/net/request_handler.h"
#include "printserver/net/server_params.h"

namespace printserver::net {

namespace {

constexpr int64_t kMsPerSecond = 1000;

TTcpListener::THandlers Handlers() {
  return {
      [](TConnectionId connection) {
        auto lock = TSessions::Instance().Lock();
        TSessions::Instance().Create(connection);
      },
      HandleRequest,
      [](TConnectionId connection) {
        auto lock = TSessions::Instance().Lock();
        TSessions::Instance().Destroy(connection);
      },
  };
}

}  // namespace

TServer::TServer() : listener_(std::make_unique<TTcpListener>(Handlers())) {}

TServer::~TServer() { Stop(); }

void TServer::Start() {
  auto& params = TServerParams::Instance();
  if (!paramsLoaded_) {
    params.Load();
    paramsLoaded_ = true;
  }
  common::Log().SetEnabled(params.LogEnabled);
  common::Log().Debug("TServer.StartServer");
  listener_->Start(params.TCPPort);
  common::Log().Debug("TServer.Create");
  common::Log().Info("ServerVersion: " + common::VersionString());
}

void TServer::Stop() {
  listener_->Stop();
  {
    auto lock = TSessions::Instance().Lock();
    TSessions::Instance().Clear();
  }
  TPorts::Instance().Clear();
}

bool TServer::IsActive() const { return listener_->IsActive(); }

int TServer::Port() const { return listener_->Port(); }

void TServer::CheckSessionTimeouts() {
  const auto& params = TServerParams::Instance();
  if (!params.SessionTimeoutEnabled) return;
  auto lock = TSessions::Instance().Lock();
  TSessions::Instance().CloseIdleSessions(int64_t{params.SessionTimeout} * kMsPerSecond);
}

}  // namespace printserver::net
