#include "common/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace common {

namespace {

constexpr std::string_view kBlanks = " \t\r";

bool SameName(const std::string& a, const std::string& b) {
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

[[noreturn]] void CannotWrite(const std::filesystem::path& path, const std::error_code& error) {
  throw std::runtime_error("Cannot write " + path.string() + ": " + error.message());
}

std::error_code LastError() { return {errno, std::generic_category()}; }

// A new file beside the target that either replaces the target or is removed.
class TTemporaryFile {
 public:
  explicit TTemporaryFile(const std::filesystem::path& target) : path_(NameBeside(target)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) CannotWrite(target, LastError());
  }
  ~TTemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  std::error_code Write(std::string_view content) {
    while (!content.empty()) {
      const ssize_t written = ::write(fd_, content.data(), content.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return LastError();
      content.remove_prefix(static_cast<size_t>(written));
    }
    return {};
  }

  // Gives the file the mode of the one it replaces, puts it on the disk and renames it over it.
  std::error_code Replace(const std::filesystem::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd_, old.st_mode & 07777) != 0) {
      return LastError();
    }
    if (::fsync(fd_) != 0) return LastError();
    if (::close(std::exchange(fd_, -1)) != 0) return LastError();
    if (::rename(path_.c_str(), target.c_str()) != 0) return LastError();
    renamed_ = true;
    return {};
  }

 private:
  static std::filesystem::path NameBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    return target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
            std::to_string(counter++) + ".tmp");
  }

  std::filesystem::path path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// A settings file that is a symbolic link (say /etc/orvek/lumora.ini pointing into a managed
// tree) stays a link: the file it points to is the one replaced.
std::filesystem::path ResolvedTarget(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved;
}

void ReplaceFile(const std::filesystem::path& linkOrFile, std::string_view content) {
  const std::filesystem::path path = ResolvedTarget(linkOrFile);
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  if (error) CannotWrite(path, error);
  TTemporaryFile temporary(path);
  error = temporary.Write(content);
  if (!error) error = temporary.Replace(path);
  if (error) CannotWrite(path, error);
}

}  // namespace

TIniFile TIniFile::Load(const std::filesystem::path& path) {
  TIniFile ini;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return ini;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + path.string());
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  std::string section;
  for (size_t begin = 0; begin < content.size();) {
    const size_t newline = content.find('\n', begin);
    const size_t end = newline == std::string::npos ? content.size() : newline + 1;
    TLine line = ParseLine(content.substr(begin, end - begin), section);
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
  if (first >= comment) return line;  // blank or comment only
  const size_t end = body.find_last_not_of(kBlanks, comment - 1) + 1;
  const std::string_view content = body.substr(first, end - first);
  if (content.size() >= 2 && content.front() == '[' && content.back() == ']') {
    line.kind = ELineKind::kSection;
    line.section = Trim(content.substr(1, content.size() - 2));
    return line;
  }
  const size_t equals = body.find('=', first);
  if (equals >= end) return line;
  line.kind = ELineKind::kValue;
  line.name = Trim(body.substr(first, equals - first));
  line.valueBegin = std::min(body.find_first_not_of(kBlanks, equals + 1), end);
  line.valueEnd = end;
  return line;
}

size_t TIniFile::FindValue(const std::string& section, const std::string& name) const {
  const auto it = std::find_if(lines_.begin(), lines_.end(), [&](const TLine& line) {
    return line.kind == ELineKind::kValue && SameName(line.section, section) &&
           SameName(line.name, name);
  });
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
  if ((section + name + value).find_first_of("\r\n") != std::string::npos) refuse();

  if (const size_t found = FindValue(section, name); found < lines_.size()) {
    TLine& line = lines_[found];
    TLine changed =
        ParseLine(line.text.substr(0, line.valueBegin) + value + line.text.substr(line.valueEnd),
                  line.section);
    if (changed.Value() != value) refuse();
    line = std::move(changed);
    return;
  }

  TLine added = ParseLine(name + "=" + value, section);
  if (added.kind != ELineKind::kValue || added.name != name || added.Value() != value) refuse();
  // After the last value of the section, or its header; the lines before the first header are
  // the unnamed section.
  size_t at = 0;
  bool known = section.empty();
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != ELineKind::kText && SameName(lines_[i].section, section)) {
      at = i + 1;
      known = true;
    }
  }
  if (!known) {
    TLine header = ParseLine("[" + section + "]", section);
    if (header.kind != ELineKind::kSection || header.section != section) refuse();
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
  if (at > 0 && !lines_[at - 1].text.ends_with('\n')) lines_[at - 1].text += ending;
  line.text += ending;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

std::vector<std::pair<std::string, std::string>> TIniFile::Section(
    const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> values;
  for (const TLine& line : lines_) {
    if (line.kind != ELineKind::kValue || !SameName(line.section, section)) continue;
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
