#pragma once

#include <string>
#include <vector>

namespace fiscal::link {

// The serial ports this machine has, as COM names ascending by number.
class TDevicePorts {
 public:
  TDevicePorts() = delete;
  static std::vector<std::string> Names();
  // The names, each followed by CR LF.
  static std::string Text();
};

}  // namespace fiscal::link
