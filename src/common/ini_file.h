#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace common {

// A program's settings file: [Section] headers and Name=Value lines. A ';' or '#' that starts a
// line, or that follows a blank, starts a comment; a '#' inside a word such as
// /dev/serial/by-id/usb-x#1 belongs to the value. Section and value names match without regard to
// case, like registry names.
//
// The file is the user's: every line is kept as it was read (comments, blank lines, unknown
// sections and names, their order and line ends), so a file saved after a change differs from
// the one read only where a value changed or was added.
class TIniFile {
 public:
  // A missing file gives an empty settings set; a file that exists but cannot be read raises.
  static TIniFile Load(const std::filesystem::path& path);

  // The first value of the name in the section.
  std::optional<std::string> Get(const std::string& section, const std::string& name) const;
  // Replaces the value of a name in place, keeping the comment after it; a new name goes after
  // the last value of its section, a new section to the end of the file. Raises
  // std::invalid_argument for a value that would not read back the same (a line break, blanks at
  // either end, or a comment mark after a blank).
  void Set(const std::string& section, const std::string& name, const std::string& value);
  // The names and values of one section, in file order, each name once.
  std::vector<std::pair<std::string, std::string>> Section(const std::string& section) const;

  // Replaces the file atomically: writes a temporary file in the same directory (creating the
  // directory) and renames it over the target. Raises std::runtime_error naming the path and the
  // system's reason when it cannot; the target is then left as it was.
  void Save(const std::filesystem::path& path) const;

 private:
  enum class ELineKind { kText, kSection, kValue };
  // One line of the file, its end of line included.
  struct TLine {
    std::string text;
    ELineKind kind = ELineKind::kText;
    std::string section;  // the section the line belongs to, or the name a header opens
    std::string name;
    size_t valueBegin = 0;  // the value is text[valueBegin, valueEnd)
    size_t valueEnd = 0;
    std::string Value() const { return text.substr(valueBegin, valueEnd - valueBegin); }
  };
  static TLine ParseLine(std::string text, const std::string& section);
  // The index of the first line that gives the name a value, or the number of lines.
  size_t FindValue(const std::string& section, const std::string& name) const;
  void Insert(size_t at, TLine line);

  std::vector<TLine> lines_;
};

// $XDG_CONFIG_HOME/orvek/<program>.ini
std::filesystem::path DefaultConfigPath(const std::string& program);

}  // namespace common
