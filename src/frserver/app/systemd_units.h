#pragma once

#include <filesystem>
#include <string>

namespace frserver::app {

// The per-user systemd units that start the server on demand: a socket unit for the local
// socket and a service that runs the program with -embedding. Raises std::runtime_error.
struct TUnitPlace {
  std::filesystem::path directory;  // $XDG_CONFIG_HOME/systemd/user
  std::filesystem::path program;    // this program's file
  std::filesystem::path socketPath;
  std::filesystem::path configPath;  // passed on to the service when not empty
  std::filesystem::path logDir;      // likewise
};

TUnitPlace DefaultUnitPlace();
// Writes the units and enables the socket.
void RegisterServer(const TUnitPlace& place);
// Disables the socket and removes the units; a disable that fails is no reason to keep them.
void UnregisterServer(const TUnitPlace& place);

}  // namespace frserver::app
