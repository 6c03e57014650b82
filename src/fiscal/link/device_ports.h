#pragma once

#include <string>
#include <vector>

namespace platform {
class TPortMap;
}

namespace fiscal::link {

// The serial ports this machine has, as COM names ascending by number.
class TDevicePorts {
 public:
  TDevicePorts() = delete;
  static std::vector<std::string> Names(const platform::TPortMap& ports);
  // The names, each followed by CR LF.
  static std::string Text(const platform::TPortMap& ports);
};

}  // namespace fiscal::link
