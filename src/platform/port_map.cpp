/*
 * Maps COM numbers to device paths. Load and SetDevice fill a map guarded by the mutex, and
 * DevicePath falls back to /dev/ttyS{n-1} for numbers not in it. PresentPorts merges mapped
 * devices that exist with ttyS ports whose sysfs type is non-zero.
 */
#include "platform/port_map.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "common/ini_file.h"

namespace platform {

namespace {

constexpr const char* kSection = "Ports";

// A 8250-style port the kernel registers always exists; its type is 0 when no UART answered.
bool HasSerialHardware(const std::filesystem::path& sysTty) {
  std::ifstream typeFile(sysTty / "type");
  int type = 0;
  return (typeFile >> type) && type != 0;
}

}  // namespace

// The first three characters are skipped without being checked, because Load only passes names
// starting with "COM". "COM12" gives 12, while "COM", "COM1a" and "COM-3" give -1.
int ParseComNumber(const std::string& name) {
  if (name.size() <= 3) return -1;
  int number = -1;
  const char* first = name.data() + 3;
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || number < 0) return -1;
  return number;
}

void TPortMap::Load(const common::TIniFile& config) {
  std::scoped_lock lock(mutex_);
  for (const auto& [name, path] : config.Section(kSection)) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    if (upper.rfind("COM", 0) != 0) continue;
    const int number = ParseComNumber(upper);
    // Only positive numbers with a non-empty path are kept, so "COM0" is dropped. Entries are
    // added or overwritten but never removed, so a second Load keeps ports missing from the new
    // section.
    if (number > 0 && !path.empty()) devices_[number] = path;
  }
}

void TPortMap::SetDevice(int portNumber, const std::string& devicePath) {
  std::scoped_lock lock(mutex_);
  devices_[portNumber] = devicePath;
}

std::string TPortMap::DevicePath(int portNumber) const {
  std::scoped_lock lock(mutex_);
  if (const auto it = devices_.find(portNumber); it != devices_.end()) return it->second;
  // For example, COM1 becomes /dev/ttyS0.
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

std::vector<int> TPortMap::PresentPorts() const {
  std::vector<int> ports;
  {
    std::scoped_lock lock(mutex_);
    for (const auto& [number, path] : devices_) {
      std::error_code error;
      if (std::filesystem::exists(path, error)) ports.push_back(number);
    }
  }
  std::error_code error;
  // If /sys/class/tty cannot be read, the loop does not run and only the mapped ports are
  // returned.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ttyS", 0) != 0 || !HasSerialHardware(entry.path())) continue;
    int index = -1;
    const auto [end, parseError] =
        std::from_chars(name.data() + 4, name.data() + name.size(), index);
    // "ttyS12" gives index 12 and COM13; a name with anything after the digits is skipped.
    if (parseError != std::errc() || end != name.data() + name.size()) continue;
    const int number = index + 1;
    std::scoped_lock lock(mutex_);
    // A number that has a mapping counts only through its mapped device. The lock is taken just
    // for this lookup, not while the sysfs files are read.
    if (!devices_.contains(number)) ports.push_back(number);
  }
  std::sort(ports.begin(), ports.end());
  ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
  return ports;
}

}  // namespace platform
