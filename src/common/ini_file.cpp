/*
 * Keeps a settings file as a list of lines. Each line holds its raw text with its own line ending,
 * plus its parsed kind, its section and the span of its value, so Save writes unedited lines back
 * byte for byte. Lookups compare section and key names without regard to case, and the first match
 * wins. Set either splices a new value into an existing line's span or adds a line after the
 * section's last entry, creating the header at the end when the section is missing. Every edit is
 * reparsed and refused unless it reads back the same name and value.
 */
#include "common/ini_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/replace_file.h"

namespace common {

namespace {

// '\r' counts as a blank, so the CR of a CR LF line never ends up in a name or a value.
constexpr std::string_view kBlanks = " \t\r";

bool SameName(const std::string& a, const std::string& b) {
  // With both ranges given, std::equal returns false for names of different lengths before any
  // character is compared.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

// Where the comment of a line starts: the first ';' or '#' at the start of the line or after a
// blank, so that a device path such as /dev/serial/by-id/usb-x#1 stays whole.
size_t CommentStart(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if ((line[i] == ';' || line[i] == '#') &&
        (i == 0 || kBlanks.find(line[i - 1]) != std::string_view::npos)) {
      return i;
    }
  }
  return line.size();
}

}  // namespace

TIniFile TIniFile::Load(const std::filesystem::path& path) {
  TIniFile ini;
  std::error_code error;
  // A missing file gives an empty settings object; a file that exists but cannot be opened throws
  // instead.
  if (!std::filesystem::exists(path, error)) return ini;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + path.string());
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  std::string section;
  // Each line keeps its '\n', and a last line without one stays without it: "a=1\nb=2" gives
  // "a=1\n" and "b=2".
  for (size_t begin = 0; begin < content.size();) {
    const size_t newline = content.find('\n', begin);
    const size_t end = newline == std::string::npos ? content.size() : newline + 1;
    TLine line = ParseLine(content.substr(begin, end - begin), section);
    // A header line changes the section of the lines after it, and ParseLine already gives the
    // header its own new name.
    if (line.kind == ELineKind::kSection) section = line.section;
    ini.lines_.push_back(std::move(line));
    begin = end;
  }
  return ini;
}

TIniFile::TLine TIniFile::ParseLine(std::string text, const std::string& section) {
  TLine line;
  line.text = std::move(text);
  line.section = section;
  std::string_view body(line.text);
  if (body.ends_with('\n')) body.remove_suffix(1);
  const size_t comment = CommentStart(body);
  const size_t first = body.find_first_not_of(kBlanks);
  // A blank line finds no non-blank (npos), which is never below comment, so blank and
  // comment-only lines both stay plain text.
  if (first >= comment) return line;  // blank or comment only
  // first < comment holds here, so comment - 1 cannot wrap around, and the search stops before the
  // comment.
  const size_t end = body.find_last_not_of(kBlanks, comment - 1) + 1;
  const std::string_view content = body.substr(first, end - first);
  // The header name is what lies between the brackets, trimmed: "[ Ports ] ; x" gives "Ports".
  if (content.size() >= 2 && content.front() == '[' && content.back() == ']') {
    line.kind = ELineKind::kSection;
    line.section = Trim(content.substr(1, content.size() - 2));
    return line;
  }
  const size_t equals = body.find('=', first);
  // An '=' found only inside the comment, or no '=' at all, leaves the line as plain text.
  if (equals >= end) return line;
  line.kind = ELineKind::kValue;
  line.name = Trim(body.substr(first, equals - first));
  // The value starts at the first non-blank after '='; for "Name=" there is none, so the span
  // clamps to an empty value at end.
  line.valueBegin = std::min(body.find_first_not_of(kBlanks, equals + 1), end);
  line.valueEnd = end;
  return line;
}

size_t TIniFile::FindValue(const std::string& section, const std::string& name) const {
  const auto it = std::find_if(lines_.begin(), lines_.end(), [&](const TLine& line) {
    return line.kind == ELineKind::kValue && SameName(line.section, section) &&
           SameName(line.name, name);
  });
  // Returns lines_.size() when nothing matches, which is the "not found" test used by the callers.
  return static_cast<size_t>(it - lines_.begin());
}

std::optional<std::string> TIniFile::Get(const std::string& section,
                                         const std::string& name) const {
  const size_t found = FindValue(section, name);
  return found < lines_.size() ? std::optional(lines_[found].Value()) : std::nullopt;
}

void TIniFile::Set(const std::string& section, const std::string& name, const std::string& value) {
  const auto refuse = [&] {
    throw std::invalid_argument("Cannot store \"" + value + "\" as " + name + " in [" + section +
                                "]");
  };
  // A line break in any part would split the stored line into two, so it is refused before
  // anything changes.
  if ((section + name + value).find_first_of("\r\n") != std::string::npos) refuse();

  if (const size_t found = FindValue(section, name); found < lines_.size()) {
    TLine& line = lines_[found];
    // Only the value span is replaced, so the blanks around the value and any comment after it
    // stay as they were; a value such as "x ;y" would reparse shorter and be refused.
    TLine changed =
        ParseLine(line.text.substr(0, line.valueBegin) + value + line.text.substr(line.valueEnd),
                  line.section);
    if (changed.Value() != value) refuse();
    line = std::move(changed);
    return;
  }

  TLine added = ParseLine(name + "=" + value, section);
  // Refuses a name that reparses differently, for instance one containing '=' or surrounding
  // blanks.
  if (added.kind != ELineKind::kValue || added.name != name || added.Value() != value) refuse();
  // After the last value of the section, or its header; the lines before the first header are
  // the unnamed section.
  size_t at = 0;
  // The unnamed section needs no header; with no lines of its own the value goes in at 0, before
  // the first header.
  bool known = section.empty();
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Plain text lines are skipped, so a value added to a section goes straight after its last
    // value or header, ahead of any comments or blank lines that follow it.
    if (lines_[i].kind != ELineKind::kText && SameName(lines_[i].section, section)) {
      at = i + 1;
      known = true;
    }
  }
  if (!known) {
    TLine header = ParseLine("[" + section + "]", section);
    if (header.kind != ELineKind::kSection || header.section != section) refuse();
    // A blank line is put before a new header unless the file already ends in one.
    if (!lines_.empty() && lines_.back().text.find_first_not_of(" \t\r\n") != std::string::npos) {
      Insert(lines_.size(), ParseLine("", lines_.back().section));
    }
    Insert(lines_.size(), std::move(header));
    at = lines_.size();
  }
  Insert(at, std::move(added));
}

void TIniFile::Insert(size_t at, TLine line) {
  // New lines end like the file's first line.
  const std::string ending =
      !lines_.empty() && lines_.front().text.ends_with("\r\n") ? "\r\n" : "\n";
  // A last line without a newline gets one first, so the inserted line does not join onto it.
  if (at > 0 && !lines_[at - 1].text.ends_with('\n')) lines_[at - 1].text += ending;
  line.text += ending;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

std::vector<std::pair<std::string, std::string>> TIniFile::Section(
    const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> values;
  for (const TLine& line : lines_) {
    if (line.kind != ELineKind::kValue || !SameName(line.section, section)) continue;
    // A key repeated in a section is reported once with its first value, the same one Get returns.
    const bool seen = std::any_of(values.begin(), values.end(), [&](const auto& value) {
      return SameName(value.first, line.name);
    });
    if (!seen) values.emplace_back(line.name, line.Value());
  }
  return values;
}

void TIniFile::Save(const std::filesystem::path& path) const {
  std::string content;
  for (const TLine& line : lines_) content += line.text;
  ReplaceFile(path, content);
}

std::filesystem::path DefaultConfigPath(const std::string& program) {
  std::filesystem::path base;
  // XDG_CONFIG_HOME comes first, then HOME/.config, then the current directory: with only
  // HOME=/home/u set, program "lumora" gives /home/u/.config/orvek/lumora.ini.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".";
  }
  return base / "orvek" / (program + ".ini");
}

}  // namespace common
