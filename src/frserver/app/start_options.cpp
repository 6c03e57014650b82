/*
 * Turns the command line into TStartOptions in one pass. Each argument is reduced to its switch
 * word and matched in any letter case. A match either sets the mode, takes the next argument as a
 * path, or sets a flag. Any other argument, including one with no leading -, -- or /, raises
 * EUsageError.
 */
#include "frserver/app/start_options.h"

#include <strings.h>

namespace frserver::app {

const char* const kUsage =
    "Usage: tovik [-embedding | -regserver | -unregserver] [--config PATH] [--socket PATH]\n"
    "             [--log-dir DIR]\n"
    "\n"
    "Orvek FR server: shares fiscal printers on COM ports between client applications, over a\n"
    "local socket and, when switched on in the settings, TCP.\n"
    "\n"
    "  (no switch)       run by hand until SIGTERM or SIGINT; SIGHUP reloads the settings\n"
    "  -embedding        started on demand by systemd's socket; ends with the last object\n"
    "  -automation       the same as -embedding\n"
    "  -regserver        install and enable the per-user systemd units, then exit\n"
    "  -unregserver      disable and remove them, then exit\n"
    "  --config PATH     settings file (default $XDG_CONFIG_HOME/orvek/tovik.ini)\n"
    "  --socket PATH     local socket (default $XDG_RUNTIME_DIR/orvek/tovik.sock)\n"
    "  --log-dir DIR     write the daily log to DIR\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "Switches take - or / and any letter case.\n";

namespace {

bool Is(const std::string& word, const char* name) { return strcasecmp(word.c_str(), name) == 0; }

// The word after its "-", "--" or "/"; empty for anything else.
std::string SwitchWord(const std::string& arg) {
  if (arg.size() > 1 && arg[0] == '/') return arg.substr(1);
  // rfind at position 0 only tests the prefix. So --config gives config and -h gives h, while a
  // bare - or -- leaves nothing after the dashes and gives an empty word.
  const size_t dashes = arg.rfind("--", 0) == 0 ? 2 : arg.rfind('-', 0) == 0 ? 1 : 0;
  return arg.size() > dashes && dashes > 0 ? arg.substr(dashes) : std::string();
}

}  // namespace

TStartOptions ParseStartOptions(const std::vector<std::string>& args) {
  TStartOptions options;
  bool modeGiven = false;
  const auto setMode = [&](EStartMode mode, const std::string& arg) {
    // Repeating the same mode is accepted; only a second, different mode is refused.
    if (modeGiven && options.mode != mode) {
      throw EUsageError("Only one of -embedding, -regserver and -unregserver: " + arg);
    }
    options.mode = mode;
    modeGiven = true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::string word = SwitchWord(arg);
    const auto value = [&]() -> std::string {
      // The value is the next argument whatever it looks like, so --config --socket takes --socket
      // as the path. Only a missing or empty next argument is refused.
      if (i + 1 >= args.size() || args[i + 1].empty()) throw EUsageError(arg + " needs a value");
      return args[++i];
    };
    if (Is(word, "embedding") || Is(word, "automation")) {
      setMode(EStartMode::kEmbedding, arg);
    } else if (Is(word, "regserver")) {
      setMode(EStartMode::kRegister, arg);
    } else if (Is(word, "unregserver")) {
      setMode(EStartMode::kUnregister, arg);
    } else if (Is(word, "config")) {
      options.configPath = value();
    } else if (Is(word, "socket")) {
      options.socketPath = value();
    } else if (Is(word, "log-dir")) {
      options.logDir = value();
    } else if (Is(word, "help") || Is(word, "h") || Is(word, "?")) {
      options.help = true;
    } else if (Is(word, "version")) {
      options.version = true;
    } else {
      throw EUsageError("Unknown argument: " + arg);
    }
  }
  return options;
}

}  // namespace frserver::app
