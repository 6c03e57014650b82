#include "printserver/net/server_params.h"

#include <charconv>
#include <functional>
#include <stdexcept>

#include "common/ini_file.h"
#include "common/log_file.h"
#include "platform/port_map.h"

namespace printserver::net {

namespace {

constexpr const char* kSection = "Params";

int32_t ParseInt(const std::string& name, const std::string& text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw std::invalid_argument("'" + text + "' is not a valid integer value for " + name);
  }
  return value;
}

}  // namespace

TServerParams& TServerParams::Instance() {
  static TServerParams instance;
  return instance;
}

void TServerParams::SetConfigPath(const std::filesystem::path& path) {
  std::scoped_lock lock(mutex_);
  configPath_ = path;
}

std::filesystem::path TServerParams::ConfigPath() const {
  std::scoped_lock lock(mutex_);
  return configPath_.empty() ? common::DefaultConfigPath("lumora") : configPath_;
}

void TServerParams::SetDefaults() {
  common::Log().Debug("TServerParams.SetDefaults");
  TCPPort = 211;
  LogEnabled = false;
  SessionTimeout = 10;
  SessionTimeoutEnabled = false;
  SetStatusCommand(0);
}

void TServerParams::SetStatusCommand(int32_t value) {
  if (value < 0 || value > 2) return;
  statusCommand_ = value;
}

void TServerParams::Load() {
  common::Log().Debug("TServerParams.Load");
  SetDefaults();
  loadErrors_.clear();
  const auto fail = [this](const std::exception& error) {
    loadErrors_.push_back(error.what());
    common::Log().Error(std::string("TServerParams.Load: ") + error.what());
  };
  try {
    const common::TIniFile ini = common::TIniFile::Load(ConfigPath());
    const std::pair<const char*, std::function<void(int32_t)>> values[] = {
        {"SessionTimeout", [&](int32_t v) { SessionTimeout = v; }},
        {"TCPPort", [&](int32_t v) { TCPPort = v; }},
        {"LogEnabled", [&](int32_t v) { LogEnabled = v != 0; }},
        {"SessionTimeoutEnabled", [&](int32_t v) { SessionTimeoutEnabled = v != 0; }},
        {"StatusCommand", [&](int32_t v) { SetStatusCommand(v); }},
    };
    for (const auto& [name, store] : values) {
      const auto text = ini.Get(kSection, name);
      if (!text) continue;
      try {
        store(ParseInt(name, *text));
      } catch (const std::exception& error) {
        fail(error);  // one bad value must not cost the others
      }
    }
    platform::TPortMap::Instance().Load(ini);
  } catch (const std::exception& error) {
    fail(error);
  }
  common::Log().Debug("TServerParams.Save");
  common::Log().Info("SessionTimeoutEnabled : " + std::to_string(SessionTimeoutEnabled ? 1 : 0));
  common::Log().Info("SessionTimeout, sec.  : " + std::to_string(SessionTimeout));
  common::Log().Info("TCPPort               : " + std::to_string(TCPPort));
  common::Log().Info("LogEnabled            : " + std::to_string(LogEnabled ? 1 : 0));
  common::Log().Info("StatusCommand         : " + std::to_string(statusCommand_));
}

void TServerParams::Save() {
  try {
    const auto path = ConfigPath();
    common::TIniFile ini = common::TIniFile::Load(path);
    ini.Set(kSection, "TCPPort", std::to_string(TCPPort));
    ini.Set(kSection, "LogEnabled", LogEnabled ? "1" : "0");
    ini.Set(kSection, "SessionTimeout", std::to_string(SessionTimeout));
    ini.Set(kSection, "SessionTimeoutEnabled", SessionTimeoutEnabled ? "1" : "0");
    ini.Set(kSection, "StatusCommand", std::to_string(statusCommand_));
    platform::TPortMap::Instance().Store(ini);
    ini.Save(path);
  } catch (const std::exception& error) {
    common::Log().Error(std::string("TServerParams.Save: ") + error.what());
  }
}

}  // namespace printserver::net
