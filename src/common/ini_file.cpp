#include "common/ini_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace common {

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

TIniFile TIniFile::Load(const std::filesystem::path& path) {
  TIniFile ini;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return ini;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("Cannot read " + path.string());
  std::string section;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    ini.Set(section, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
  return ini;
}

TIniFile::TSection* TIniFile::Find(const std::string& section) {
  auto it = std::find_if(sections_.begin(), sections_.end(),
                         [&](const TSection& s) { return SameName(s.name, section); });
  return it == sections_.end() ? nullptr : &*it;
}

const TIniFile::TSection* TIniFile::Find(const std::string& section) const {
  return const_cast<TIniFile*>(this)->Find(section);
}

std::optional<std::string> TIniFile::Get(const std::string& section,
                                         const std::string& name) const {
  const TSection* s = Find(section);
  if (!s) return std::nullopt;
  for (const auto& [key, value] : s->values) {
    if (SameName(key, name)) return value;
  }
  return std::nullopt;
}

void TIniFile::Set(const std::string& section, const std::string& name, const std::string& value) {
  TSection* s = Find(section);
  if (!s) {
    sections_.push_back({section, {}});
    s = &sections_.back();
  }
  for (auto& [key, old] : s->values) {
    if (SameName(key, name)) {
      old = value;
      return;
    }
  }
  s->values.emplace_back(name, value);
}

std::vector<std::pair<std::string, std::string>> TIniFile::Section(
    const std::string& section) const {
  const TSection* s = Find(section);
  return s ? s->values : std::vector<std::pair<std::string, std::string>>{};
}

void TIniFile::Save(const std::filesystem::path& path) const {
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  const auto temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot write " + path.string());
    for (const auto& s : sections_) {
      out << '[' << s.name << "]\n";
      for (const auto& [key, value] : s.values) out << key << '=' << value << '\n';
      out << '\n';
    }
    if (!out.flush()) throw std::runtime_error("Cannot write " + path.string());
  }
  std::filesystem::rename(temporary, path, ignored);
  if (ignored) throw std::runtime_error("Cannot write " + path.string() + ": " + ignored.message());
}

std::filesystem::path DefaultConfigPath(const std::string& program) {
  std::filesystem::path base;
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
