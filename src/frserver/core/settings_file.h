#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frserver/core/server_settings.h"

namespace platform {
class TPortMap;
}

namespace frserver::core {

// The settings in the [Params] section of the server's settings file. A missing file or value
// keeps the default; a value that is no number or out of range keeps it too and is listed in
// problems with its name. The file is never created by reading it.
TServerSettings LoadSettings(const std::filesystem::path& path, std::vector<std::string>& problems);
// The COM port devices of the [Ports] section.
void LoadPortMap(const std::filesystem::path& path, platform::TPortMap& portMap);
// Writes the five values in their order, keeping the rest of the file; raises
// std::runtime_error when it cannot be written.
void SaveSettings(const std::filesystem::path& path, const TServerSettings& settings);

}  // namespace frserver::core
