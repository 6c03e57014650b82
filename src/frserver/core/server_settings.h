#pragma once

#include <cstdint>
#include <mutex>

namespace frserver::core {

// The five settings that steer the TCP transport, the lock timers and the receipt cancel.
struct TServerSettings {
  int32_t TCPPort = 211;
  bool TCPEnabled = false;
  bool AutoPortClose = false;
  bool AutoRecCancel = false;
  int32_t CloseTimeout = 10;  // milliseconds

  bool operator==(const TServerSettings&) const = default;
};

// The settings in force, read by ports on any thread and changed by ApplySettings.
class TSettingsHolder {
 public:
  TServerSettings Get() const {
    std::scoped_lock lock(mutex_);
    return settings_;
  }
  void Set(const TServerSettings& settings) {
    std::scoped_lock lock(mutex_);
    settings_ = settings;
  }

 private:
  mutable std::mutex mutex_;
  TServerSettings settings_;
};

}  // namespace frserver::core
