/*
 * Owns the shared core, both transports and the settings file. Start loads the file, opens or
 * takes the local socket and applies the settings; ApplySettings sets the core's settings, drives
 * TTCPServer, and either writes the file or rolls back when the stop was refused. Objects from
 * either transport are counted in objects_, TCP ones also in tcpObjects_.
 */
#include "frserver/transport/tovik_server.h"

#include <unistd.h>

#include <utility>

#include "common/log_file.h"
#include "frserver/core/settings_file.h"
#include "frserver/core/tovik.h"

namespace frserver::transport {

TTovikServer::TTovikServer(common::IClock& clock, TTovikServerOptions options)
    : options_(std::move(options)),
      clock_(clock),
      core_(clock),
      tcp_(std::make_unique<TTCPServer>(options_.connection, clock_, Factory(true), tcpObjects_)) {}

// Both transports go down, joining their threads, before the socket is closed and its file
// unlinked.
TTovikServer::~TTovikServer() {
  // Exchanges under way end now, so that their connections can.
  core_.RequestStop();
  tcp_.reset();
  local_.reset();
  if (options_.localListenSocket >= 0) close(options_.localListenSocket);
  if (madeSocketFile_) unlink(options_.socketPath.c_str());
}

// Only TCP objects hold a tcpObjects_ token, so TTCPServer::Stop waits for those alone.
TCallInterpreter::TFactory TTovikServer::Factory(bool throughTcp) {
  return [this, throughTcp] {
    TServedObject served;
    served.tokens.emplace_back(objects_);
    if (throughTcp) served.tokens.emplace_back(tcpObjects_);
    served.object = std::make_unique<core::TTovik>(core_);
    return served;
  };
}

core::TServerSettings TTovikServer::LoadFile() {
  problems_.clear();
  const core::TServerSettings loaded = core::LoadSettings(options_.configPath, problems_);
  try {
    core::LoadPortMap(options_.configPath, core_.PortMap());
  } catch (const std::exception&) {
    // Reported with the settings already.
  }
  return loaded;
}

void TTovikServer::Start() {
  saved_ = LoadFile();
  const bool handedOver = options_.localListenSocket >= 0;
  // The exchange leaves -1 in options_, so the destructor does not close the socket the listener
  // now owns.
  const int localSocket = handedOver ? std::exchange(options_.localListenSocket, -1)
                                     : OpenUnixListenSocket(options_.socketPath);
  // Only a socket file of our own goes at the end, never one another server answers on.
  madeSocketFile_ = !handedOver;
  local_ = std::make_unique<TListener>(localSocket, options_.connection, clock_, Factory(false));
  ApplySettings(saved_, nullptr);
}

bool TTovikServer::ApplySettings(const core::TServerSettings& wanted,
                                 const TTCPServer::TConfirmStop& confirmStop) {
  // Kept to restore the settings when confirmStop refuses the stop.
  const core::TServerSettings previous = core_.Settings().Get();
  core_.Settings().Set(wanted);
  tcp_->SetPort(wanted.TCPPort);
  tcp_->SetEnabled(wanted.TCPEnabled);
  bool applied = false;
  try {
    applied = tcp_->Apply(confirmStop);
  } catch (const std::exception&) {
    // On a TCP failure, TCP is recorded as disabled in the core and in tcp_, the timers still
    // follow the settings, the file is not written, and the error goes on to the caller.
    core::TServerSettings settings = core_.Settings().Get();
    settings.TCPEnabled = false;
    core_.Settings().Set(settings);
    tcp_->SetEnabled(false);
    core_.Ports().ApplyTimerSettingsToAll();
    throw;
  }
  // Example: TCP was off and wanted turns it on; once the listener starts, the values differ from
  // saved_ and the file is written.
  if (applied && wanted != saved_) {
    try {
      core::SaveSettings(options_.configPath, wanted);
      saved_ = wanted;
    } catch (const std::exception& error) {
      common::Log().Error("Settings not saved", error);
    }
  } else if (!applied) {
    core_.Settings().Set(previous);
    tcp_->SetPort(previous.TCPPort);
    tcp_->SetEnabled(previous.TCPEnabled);
  }
  core_.Ports().ApplyTimerSettingsToAll();
  return applied;
}

void TTovikServer::Reload() {
  saved_ = LoadFile();
  // Always confirms, so connected TCP clients are cut off when the port or enabled state changed.
  ApplySettings(saved_, [] { return true; });
}

}  // namespace frserver::transport
