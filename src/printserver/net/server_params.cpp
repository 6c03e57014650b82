/*
 * Load resets every [Params] value to its default, then parses each named entry as a whole decimal
 * int32_t, checks it against its range and stores it through that entry's setter. Each failure
 * goes into loadErrors_ instead of ending the load. The same file then feeds the port map, and the
 * values in force are logged. Save reloads the file and overwrites only the [Params] values.
 */
#include "printserver/net/server_params.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "common/ini_file.h"
#include "common/log_file.h"
#include "platform/port_map.h"

namespace printserver::net {

namespace {

constexpr const char* kSection = "Params";
// Marks a value with no upper bound, so that its range message reads "at least min".
constexpr int32_t kNoUpperLimit = INT32_MAX;

// One [Params] value: its name, the values it may take and where it goes.
struct TValue {
  const char* name;
  int32_t min;
  int32_t max;
  std::function<void(int32_t)> store;
};

// Text that from_chars cannot read whole raises invalid_argument: "12a" stops at 'a', " 12" and
// "+12" do not parse, and a number past int32_t gives result_out_of_range. A parsed number outside
// min..max raises out_of_range; StatusCommand 3 gives "3 is out of range for StatusCommand (0 to
// 2)".
int32_t ParseInt(const TValue& value, const std::string& text) {
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw std::invalid_argument("'" + text + "' is not a valid integer value for " + value.name);
  }
  if (number < value.min || number > value.max) {
    const std::string range = value.max == kNoUpperLimit
                                  ? "at least " + std::to_string(value.min)
                                  : std::to_string(value.min) + " to " + std::to_string(value.max);
    throw std::out_of_range(text + " is out of range for " + value.name + " (" + range + ")");
  }
  return number;
}

}  // namespace

TServerParams::TServerParams(std::filesystem::path configPath)
    : configPath_(std::move(configPath)) {}

void TServerParams::SetDefaults() {
  common::Log().Debug("TServerParams.SetDefaults");
  TCPPort = 211;
  LogEnabled = false;
  SessionTimeout = 10;
  SessionTimeoutEnabled = false;
  SetStatusCommand(0);
  PrintWaitTimeout = kDefaultPrintWaitTimeout;
}

void TServerParams::SetStatusCommand(int32_t value) {
  // Here out-of-range values are dropped silently. Load reports them before calling this, because
  // its range for StatusCommand is also 0..2.
  if (value < 0 || value > 2) return;
  statusCommand_ = value;
}

void TServerParams::Load(platform::TPortMap& portMap) {
  common::Log().Debug("TServerParams.Load");
  // Defaults come first, so a value removed from the file since the last Load returns to its
  // default instead of keeping the old one.
  SetDefaults();
  loadErrors_.clear();
  const auto fail = [this](const std::exception& error) {
    loadErrors_.push_back(error.what());
    common::Log().Error(std::string("TServerParams.Load: ") + error.what());
  };
  // If the file itself cannot be loaded, the outer catch records that single error, and neither
  // the values nor the port map are read.
  try {
    const common::TIniFile ini = common::TIniFile::Load(configPath_);
    const TValue values[] = {
        {"SessionTimeout", 0, kMaxSessionTimeout, [&](int32_t v) { SessionTimeout = v; }},
        {"TCPPort", 0, kMaxTCPPort, [&](int32_t v) { TCPPort = v; }},
        {"LogEnabled", INT32_MIN, INT32_MAX, [&](int32_t v) { LogEnabled = v != 0; }},
        {"SessionTimeoutEnabled", INT32_MIN, INT32_MAX,
         [&](int32_t v) { SessionTimeoutEnabled = v != 0; }},
        {"StatusCommand", 0, 2, [&](int32_t v) { SetStatusCommand(v); }},
        {"PrintWaitTimeout", 0, kNoUpperLimit, [&](int32_t v) { PrintWaitTimeout = v; }},
    };
    for (const auto& value : values) {
      const auto text = ini.Get(kSection, value.name);
      if (!text) continue;
      try {
        value.store(ParseInt(value, *text));
      } catch (const std::exception& error) {
        fail(error);  // one bad value must not cost the others; it keeps its default
      }
    }
    portMap.Load(ini);
  } catch (const std::exception& error) {
    fail(error);
  }
  common::Log().Debug("TServerParams.Save");
  common::Log().Info("SessionTimeoutEnabled : " + std::to_string(SessionTimeoutEnabled ? 1 : 0));
  common::Log().Info("SessionTimeout, sec.  : " + std::to_string(SessionTimeout));
  common::Log().Info("TCPPort               : " + std::to_string(TCPPort));
  common::Log().Info("LogEnabled            : " + std::to_string(LogEnabled ? 1 : 0));
  common::Log().Info("StatusCommand         : " + std::to_string(statusCommand_));
  common::Log().Info("PrintWaitTimeout, sec.: " + std::to_string(PrintWaitTimeout));
}

void TServerParams::Save() const {
  try {
    // The existing file is loaded first, so that Set changes only these six names. A failure at
    // any step is only logged, and the caller is not told.
    common::TIniFile ini = common::TIniFile::Load(configPath_);
    ini.Set(kSection, "TCPPort", std::to_string(TCPPort));
    ini.Set(kSection, "LogEnabled", LogEnabled ? "1" : "0");
    ini.Set(kSection, "SessionTimeout", std::to_string(SessionTimeout));
    ini.Set(kSection, "SessionTimeoutEnabled", SessionTimeoutEnabled ? "1" : "0");
    ini.Set(kSection, "StatusCommand", std::to_string(statusCommand_));
    ini.Set(kSection, "PrintWaitTimeout", std::to_string(PrintWaitTimeout));
    ini.Save(configPath_);
  } catch (const std::exception& error) {
    common::Log().Error(std::string("TServerParams.Save: ") + error.what());
  }
}

}  // namespace printserver::net
