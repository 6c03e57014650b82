#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace common {

// A program's settings file: [Section] headers and Name=Value lines; ';' and '#' start comments.
// Section and value names match without regard to case, like registry names.
class TIniFile {
 public:
  // A missing file gives an empty settings set; a file that exists but cannot be read raises.
  static TIniFile Load(const std::filesystem::path& path);

  std::optional<std::string> Get(const std::string& section, const std::string& name) const;
  void Set(const std::string& section, const std::string& name, const std::string& value);
  // The names and values of one section, in file order.
  std::vector<std::pair<std::string, std::string>> Section(const std::string& section) const;

  // Writes the file (creating its directory); raises std::runtime_error when it cannot.
  void Save(const std::filesystem::path& path) const;

 private:
  struct TSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
  };
  TSection* Find(const std::string& section);
  const TSection* Find(const std::string& section) const;

  std::vector<TSection> sections_;
};

// $XDG_CONFIG_HOME/orvek/<program>.ini
std::filesystem::path DefaultConfigPath(const std::string& program);

}  // namespace common
