#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace printserver::net {

// The print server's settings, kept in the [Params] section of its configuration file.
class TServerParams {
 public:
  static TServerParams& Instance();

  // Where Load and Save read and write; the default configuration path until set.
  void SetConfigPath(const std::filesystem::path& path);
  std::filesystem::path ConfigPath() const;

  void SetDefaults();
  // Reads the file; a missing file or value keeps the default, a bad value is logged and
  // skipped. Also takes the port mapping of the [Ports] section.
  void Load();
  // What the last Load could not read, one message a problem.
  const std::vector<std::string>& LoadErrors() const { return loadErrors_; }
  // Writes the settings in force and the port mapping; an error is logged and otherwise ignored.
  void Save();

  int32_t TCPPort = 211;
  bool LogEnabled = false;
  int32_t SessionTimeout = 10;  // seconds
  bool SessionTimeoutEnabled = false;
  int32_t StatusCommand() const { return statusCommand_; }
  // Takes 0, 1 or 2, the status request of the print wait; keeps the old value otherwise.
  void SetStatusCommand(int32_t value);

 private:
  mutable std::mutex mutex_;
  std::filesystem::path configPath_;
  int32_t statusCommand_ = 0;
  std::vector<std::string> loadErrors_;
};

}  // namespace printserver::net
