/*
 * Formats the port numbers the port map reports as COM names, in the order the map gives them, and
 * joins them into CR LF separated text.
 */
#include "fiscal/link/device_ports.h"

#include "platform/port_map.h"

namespace fiscal::link {

std::vector<std::string> TDevicePorts::Names(const platform::TPortMap& ports) {
  std::vector<std::string> names;
  for (int number : ports.PresentPorts()) {
    names.push_back("COM" + std::to_string(number));
  }
  return names;
}

std::string TDevicePorts::Text(const platform::TPortMap& ports) {
  std::string text;
  for (const auto& name : Names(ports)) text += name + "\r\n";
  return text;
}

}  // namespace fiscal::link
