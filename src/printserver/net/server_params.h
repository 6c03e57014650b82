#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {
class TPortMap;
}

namespace printserver::net {

// The print server's settings, kept in the [Params] section of its configuration file.
class TServerParams {
 public:
  // Load and Save read and write this file.
  explicit TServerParams(std::filesystem::path configPath);

  const std::filesystem::path& ConfigPath() const { return configPath_; }

  void SetDefaults();
  // Reads the file; a missing file or value keeps the default, a value that is no number or
  // out of its range is logged, reported in LoadErrors and keeps the default. The port mapping of
  // the [Ports] section goes into portMap.
  void Load(platform::TPortMap& portMap);
  // What the last Load could not read, one message a problem.
  const std::vector<std::string>& LoadErrors() const { return loadErrors_; }
  // Writes the [Params] values in force into the file, which keeps everything else as it was
  // (comments, other sections, unknown names, the order) and is replaced atomically. Only for
  // settings changed through the program; an error is logged and otherwise ignored.
  void Save() const;

  static constexpr int32_t kMaxTCPPort = 65535;  // 0 listens on any free port
  static constexpr int32_t kMaxSessionTimeout = 32767;
  static constexpr int32_t kDefaultPrintWaitTimeout = 300;

  int32_t TCPPort = 211;
  bool LogEnabled = false;
  int32_t SessionTimeout = 10;  // seconds
  bool SessionTimeoutEnabled = false;
  // Seconds the wait for the end of printing may last before a command; 0: no limit.
  int32_t PrintWaitTimeout = kDefaultPrintWaitTimeout;
  int32_t StatusCommand() const { return statusCommand_; }
  // Takes 0, 1 or 2, the status request of the print wait; keeps the old value otherwise.
  void SetStatusCommand(int32_t value);

 private:
  const std::filesystem::path configPath_;
  int32_t statusCommand_ = 0;
  std::vector<std::string> loadErrors_;
};

}  // namespace printserver::net
