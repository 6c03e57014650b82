#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace common {
class TIniFile;
}

namespace platform {

// Where COMn lives on this machine: the device named in the program's [Ports] section, else
// /dev/ttyS{n-1}.
class TPortMap {
 public:
  // Takes the COMn=/dev/... entries of the [Ports] section; other names are ignored.
  void Load(const common::TIniFile& config);
  void SetDevice(int portNumber, const std::string& devicePath);

  std::string DevicePath(int portNumber) const;
  // The COM numbers present here: mapped ports whose device exists and the /dev/ttyS* ports
  // with real hardware behind them, ascending, each once.
  std::vector<int> PresentPorts() const;

 private:
  mutable std::mutex mutex_;
  std::map<int, std::string> devices_;
};

// The number n of a name COMn, or -1 when the text after "COM" is not a number.
int ParseComNumber(const std::string& name);

}  // namespace platform
