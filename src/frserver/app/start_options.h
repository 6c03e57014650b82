#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace frserver::app {

enum class EStartMode {
  kByHand,      // no switch: serves until SIGTERM
  kEmbedding,   // "EMBEDDING" or "AUTOMATION": started on demand, ends with the last object
  kRegister,    // "REGSERVER"
  kUnregister,  // "UNREGSERVER"
};

struct TStartOptions {
  EStartMode mode = EStartMode::kByHand;
  std::filesystem::path configPath;  // empty: the default
  std::filesystem::path socketPath;  // empty: the default
  std::filesystem::path logDir;      // empty: no log
  bool help = false;
  bool version = false;
};

// A command line the program does not understand.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The switches take "-" or "/" and any letter case; the options are --config PATH,
// --socket PATH, --log-dir DIR, --help and --version.
TStartOptions ParseStartOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace frserver::app
