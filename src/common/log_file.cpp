/*
 * Writes the process-wide daily log. Each line gets a local time stamp from the settable clock,
 * the writer's thread id and a level tag, and goes to the file named after the program and the
 * stamp's date. The file stays open between lines. When the computed name changes, as at midnight
 * or after a new directory or program name, it is closed and the new file is opened in append
 * mode. One mutex guards all settings and the open file; only the enabled flag is read without it.
 */
#include "common/log_file.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include "common/clock.h"

namespace common {

namespace {

constexpr size_t kDumpBytesPerLine = 20;

// printf-style formatting into a string; a failed format, a negative count, gives an empty string.
std::string Format(const char* format, auto... args) {
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// An existing directory must itself be writable; a missing one counts when its parent is writable,
// since Write creates it there.
bool IsWritableDirectory(const std::filesystem::path& dir) {
  std::error_code error;
  if (std::filesystem::is_directory(dir, error)) return access(dir.c_str(), W_OK) == 0;
  return access(dir.parent_path().c_str(), W_OK) == 0;
}

}  // namespace

TLogFile& TLogFile::Instance() {
  static TLogFile instance;
  return instance;
}

// The directory stays empty, meaning the default directory resolved at each use, until
// SetDirectory.
TLogFile::TLogFile() : clock_(std::make_shared<TSystemClock>()), programName_(ProgramName()) {}

TLogFile::~TLogFile() { Close(); }

const std::string& TLogFile::Separator() {
  static const std::string separator(60, '-');
  return separator;
}

void TLogFile::Info(std::string_view text) { Write("[ INFO] ", text); }
void TLogFile::Error(std::string_view text) { Write("[ERROR] ", text); }
void TLogFile::Debug(std::string_view text) { Write("[DEBUG] ", text); }

void TLogFile::Error(std::string_view text, const std::exception& error) {
  std::string line(text);
  line += ' ';
  line += error.what();
  Write("[ERROR] ", line);
}

// The do-while writes one line even for no bytes, the prefix alone; 45 bytes give lines of 20, 20
// and 5 bytes, each byte as two upper-case hex digits such as 0A.
void TLogFile::DataDump(std::string_view prefix, std::string_view bytes) {
  if (!Enabled()) return;
  size_t offset = 0;
  do {
    std::string line(prefix);
    const size_t end = std::min(bytes.size(), offset + kDumpBytesPerLine);
    for (size_t i = offset; i < end; ++i) {
      if (i > offset) line += ' ';
      line += Format("%.2X", static_cast<unsigned char>(bytes[i]));
    }
    Write("[DEBUG] ", line);
    offset = end;
  } while (offset < bytes.size());
}

// Switching on or off closes the open file, so the next line opens it anew; setting the present
// value keeps it open.
void TLogFile::SetEnabled(bool enabled) {
  std::scoped_lock lock(mutex_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  fileName_.clear();
}

bool TLogFile::Enabled() const { return enabled_; }

void TLogFile::Close() {
  std::scoped_lock lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
  fileName_.clear();
}

void TLogFile::SetClock(std::shared_ptr<IClock> clock) {
  std::scoped_lock lock(mutex_);
  clock_ = clock ? std::move(clock) : std::make_shared<TSystemClock>();
}

void TLogFile::SetDirectory(const std::filesystem::path& directory) {
  std::scoped_lock lock(mutex_);
  directory_ = directory;
}

std::filesystem::path TLogFile::Directory() const {
  std::scoped_lock lock(mutex_);
  return directory_.empty() ? DefaultLogDirectory() : directory_;
}

void TLogFile::SetProgramName(const std::string& name) {
  std::scoped_lock lock(mutex_);
  programName_ = name;
}

std::filesystem::path TLogFile::CurrentFileName() const {
  std::scoped_lock lock(mutex_);
  const TLocalTime now = clock_->LocalNow();
  return FileNameFor(now.day, now.month, now.year);
}

// Callers hold the lock. Day and month are padded to two digits and the year to four, so day 5
// reads 05.
std::filesystem::path TLogFile::FileNameFor(int day, int month, int year) const {
  const auto dir = directory_.empty() ? DefaultLogDirectory() : directory_;
  return dir / (programName_ + "_" + Format("%.2d.%.2d.%.4d", day, month, year) + ".log");
}

void TLogFile::Write(std::string_view tag, std::string_view text) {
  if (!enabled_) return;  // a disabled log costs no time stamp and no formatting
  // The kernel's id of the calling thread, taken before the lock.
  const long threadId = syscall(SYS_gettid);

  // The stamp and the file are taken under the lock: the lines of a file then follow the order of
  // their stamps, and a line stamped before midnight cannot reopen the previous day's file.
  std::scoped_lock lock(mutex_);
  // Checked again under the lock, since SetEnabled may have switched the log off after the first
  // check.
  if (!enabled_) return;
  const TLocalTime now = clock_->LocalNow();
  std::string line = Format("[%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d ] [%.8ld] ", now.day, now.month,
                            now.year, now.hour, now.minute, now.second, now.millisecond, threadId);
  line += tag;
  line += text;
  line += "\r\n";
  const auto name = FileNameFor(now.day, now.month, now.year);
  // A changed name, by date, directory or program name, closes the old file first.
  if (file_ && name != fileName_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!file_) {
    std::error_code ignored;
    // Errors are ignored here; a directory that cannot be made shows up as fopen failing.
    std::filesystem::create_directories(name.parent_path(), ignored);
    file_ = std::fopen(name.c_str(), "ab");
    // The line is lost and file_ stays null, so the next line tries to open the file again.
    if (!file_) return;
    fileName_ = name;
  }
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushed at each line so that a line already written survives a crash of the process.
  std::fflush(file_);
}

std::filesystem::path ProgramDirectory() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Falls back to the working directory when the executable's link cannot be read; if that fails
  // too the path is empty.
  return error ? std::filesystem::current_path(error) : self.parent_path();
}

std::string ProgramName() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Falls back to "program" when /proc/self/exe cannot be read.
  return error ? std::string("program") : self.stem().string();
}

// Tried in order: Logs beside the program, then $XDG_STATE_HOME, then ~/.local/state, then the
// temporary directory; an empty variable counts as unset.
std::filesystem::path DefaultLogDirectory() {
  const auto besideProgram = ProgramDirectory() / "Logs";
  if (IsWritableDirectory(besideProgram)) return besideProgram;
  std::filesystem::path state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg) {
    state = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    state = std::filesystem::path(home) / ".local" / "state";
  } else {
    state = std::filesystem::temp_directory_path();
  }
  return state / "orvek" / "Logs";
}

}  // namespace common
