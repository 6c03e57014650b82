/*
 * Points the process-wide log at a temporary directory for one test and reads its current file
 * back, either raw or cut down to the text after time stamp and thread id. The clock guard sets
 * the log's clock on construction and passes nullptr on destruction.
 */
#include "support/log_capture.h"

#include <fstream>
#include <utility>

#include "common/log_file.h"

namespace testing_support {

TLogClockGuard::TLogClockGuard(std::shared_ptr<common::IClock> clock) {
  common::Log().SetClock(std::move(clock));
}

TLogClockGuard::~TLogClockGuard() { common::Log().SetClock(nullptr); }

TLogCapture::TLogCapture() {
  auto& log = common::Log();
  log.SetEnabled(false);
  log.SetDirectory(dir_.Path() / "Logs");
  log.SetProgramName("test");
  log.SetEnabled(true);
}

TLogCapture::~TLogCapture() {
  // dir_ is destroyed only after this body runs, so logging is off before its directory is
  // removed.
  common::Log().SetEnabled(false);
  common::Log().SetDirectory({});
}

std::vector<std::string> TLogCapture::RawLines() const {
  std::vector<std::string> lines;
  std::ifstream in(common::Log().CurrentFileName());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> TLogCapture::Lines() const {
  std::vector<std::string> lines;
  // Each line is cut after its second "] ", and a line with fewer than two is kept whole.
  for (const auto& raw : RawLines()) {
    // "[dd.mm.yyyy hh:mm:ss.mmm ] [tttttttt] [DEBUG] text"
    const auto idEnd = raw.find("] ", raw.find("] ") + 2);
    lines.push_back(idEnd == std::string::npos ? raw : raw.substr(idEnd + 2));
  }
  return lines;
}

std::vector<std::string> LastBetweenSeparators(const std::vector<std::string>& lines) {
  const std::string separator = "[DEBUG] " + common::TLogFile::Separator();
  std::vector<size_t> at;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == separator) at.push_back(i);
  }
  if (at.size() < 2) return {};
  return {lines.begin() + static_cast<long>(at[at.size() - 2]) + 1,
          lines.begin() + static_cast<long>(at.back())};
}

}  // namespace testing_support
