#pragma once

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace common {

class IClock;

// The process-wide daily log: one file per day named <program>_dd.mm.yyyy.log in its directory.
// Off until switched on; never raises: a line that cannot be written is lost.
class TLogFile {
 public:
  static TLogFile& Instance();

  TLogFile();
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  void Info(std::string_view text);
  void Error(std::string_view text);
  void Error(std::string_view text, const std::exception& error);
  void Debug(std::string_view text);
  // Debug lines of the prefix and the bytes in hexadecimal, at most 20 bytes a line.
  void DataDump(std::string_view prefix, std::string_view bytes);

  void SetEnabled(bool enabled);
  bool Enabled() const;
  void Close();
  static const std::string& Separator();

  // The clock of the time stamps and of the file's date; nullptr gives the system clock. The log
  // reads it under its own lock, so the clock must not log.
  void SetClock(std::shared_ptr<IClock> clock);
  void SetDirectory(const std::filesystem::path& directory);
  std::filesystem::path Directory() const;
  // The file name's first part; the program's own name by default.
  void SetProgramName(const std::string& name);
  // The file the next line goes to on the clock's present day.
  std::filesystem::path CurrentFileName() const;

 private:
  void Write(std::string_view tag, std::string_view text);
  std::filesystem::path FileNameFor(int day, int month, int year) const;

  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::filesystem::path fileName_;
  std::shared_ptr<IClock> clock_;
  std::filesystem::path directory_;
  std::string programName_;
  std::atomic<bool> enabled_{false};  // read without the lock to skip disabled lines fast
};

// Shorthand for the process-wide log.
inline TLogFile& Log() { return TLogFile::Instance(); }

// The directory of the running program's file.
std::filesystem::path ProgramDirectory();
// The running program's file name without its extension.
std::string ProgramName();
// "Logs" beside the program when that can be written, else $XDG_STATE_HOME/orvek/Logs.
std::filesystem::path DefaultLogDirectory();

}  // namespace common
