#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace common {
class IClock;
}

namespace testing_support {

// Gives the process log a clock of the test's choosing while the guard lives; the log goes back to
// the system clock when the guard ends, also when the test fails.
class TLogClockGuard {
 public:
  explicit TLogClockGuard(std::shared_ptr<common::IClock> clock);
  ~TLogClockGuard();
  TLogClockGuard(const TLogClockGuard&) = delete;
  TLogClockGuard& operator=(const TLogClockGuard&) = delete;
};

// Switches the process log on into a temporary directory and reads back what was written.
class TLogCapture {
 public:
  TLogCapture();
  ~TLogCapture();
  // Every line of today's file, without the time stamp and thread id ("[DEBUG] -> 05").
  std::vector<std::string> Lines() const;
  // The raw lines as they stand in the file, CR LF removed.
  std::vector<std::string> RawLines() const;
  const TTempDir& Dir() const { return dir_; }

 private:
  TTempDir dir_;
};

// The lines between the last two separator lines: the traffic of the latest exchange.
std::vector<std::string> LastBetweenSeparators(const std::vector<std::string>& lines);

}  // namespace testing_support
