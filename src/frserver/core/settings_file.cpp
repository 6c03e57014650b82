/*
 * Reads and writes the server settings in the Params section of an INI file, and loads the COM
 * port map from the same file. LoadSettings starts from the defaults and overwrites only values
 * that parse and fit their range; it gathers every other value as a problem text. SaveSettings
 * loads the existing file, sets the five values and saves it, so other sections and keys stay as
 * they were.
 */
#include "frserver/core/settings_file.h"

#include <charconv>
#include <optional>

#include "common/ini_file.h"
#include "platform/port_map.h"

namespace frserver::core {

namespace {

constexpr const char* kSection = "Params";
// The window edits the period in seconds from 0 to 32767.
constexpr int64_t kMaxCloseTimeoutMs = 32767LL * 1000;

std::optional<int64_t> ReadNumber(const common::TIniFile& file, const char* name, int64_t low,
                                  int64_t high, std::vector<std::string>& problems) {
  const auto text = file.Get(kSection, name);
  // A missing key is no problem: the caller keeps its default.
  if (!text) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must parse and fit. "12x" stops at 'x', so end falls short and the value is
  // refused; "-5" for TCPPort is refused because it is below 0.
  if (error != std::errc() || end != text->data() + text->size() || value < low || value > high) {
    problems.push_back(std::string(name) + ": \"" + *text + "\" is not a number from " +
                       std::to_string(low) + " to " + std::to_string(high));
    return std::nullopt;
  }
  return value;
}

}  // namespace

TServerSettings LoadSettings(const std::filesystem::path& path,
                             std::vector<std::string>& problems) {
  TServerSettings settings;
  common::TIniFile file;
  try {
    file = common::TIniFile::Load(path);
  } catch (const std::exception& error) {
    problems.push_back(error.what());
    return settings;
  }
  // Booleans are true for any number but 0, as the registry values they stand for.
  const auto flag = [&](const char* name, bool& value) {
    if (const auto number = ReadNumber(file, name, INT32_MIN, INT32_MAX, problems)) {
      value = *number != 0;
    }
  };
  if (const auto port = ReadNumber(file, "TCPPort", 0, 65535, problems)) {
    settings.TCPPort = static_cast<int32_t>(*port);
  }
  flag("TCPEnabled", settings.TCPEnabled);
  flag("AutoPortClose", settings.AutoPortClose);
  flag("AutoRecCancel", settings.AutoRecCancel);
  // The ceiling is 32767 seconds in milliseconds, 32767000. That fits int32_t, so the cast below
  // keeps the value.
  if (const auto timeout = ReadNumber(file, "CloseTimeout", 0, kMaxCloseTimeoutMs, problems)) {
    settings.CloseTimeout = static_cast<int32_t>(*timeout);
  }
  return settings;
}

void LoadPortMap(const std::filesystem::path& path, platform::TPortMap& portMap) {
  // Unlike LoadSettings, a load failure here reaches the caller.
  portMap.Load(common::TIniFile::Load(path));
}

void SaveSettings(const std::filesystem::path& path, const TServerSettings& settings) {
  common::TIniFile file = common::TIniFile::Load(path);
  file.Set(kSection, "AutoRecCancel", settings.AutoRecCancel ? "1" : "0");
  file.Set(kSection, "AutoPortClose", settings.AutoPortClose ? "1" : "0");
  file.Set(kSection, "CloseTimeout", std::to_string(settings.CloseTimeout));
  file.Set(kSection, "TCPPort", std::to_string(settings.TCPPort));
  file.Set(kSection, "TCPEnabled", settings.TCPEnabled ? "1" : "0");
  file.Save(path);
}

}  // namespace frserver::core
