#include "fiscal/link/device_ports.h"

#include "platform/port_map.h"

namespace fiscal::link {

std::vector<std::string> TDevicePorts::Names() {
  std::vector<std::string> names;
  for (int number : platform::TPortMap::Instance().PresentPorts()) {
    names.push_back("COM" + std::to_string(number));
  }
  return names;
}

std::string TDevicePorts::Text() {
  std::string text;
  for (const auto& name : Names()) text += name + "\r\n";
  return text;
}

}  // namespace fiscal::link
