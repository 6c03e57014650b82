/*
 * Checks the process-wide log reached through Log(): the layout of a line, the level tags, hex
 * dumps, the daily file name, and what enabling, disabling and an unusable directory do. The
 * fixture installs a manual clock fixed at 07.12.2026 10:59:14.123 through a log clock guard, so
 * stamps and file names are known in advance. It turns the log off after every test. The last test
 * swaps in a clock that steps on each reading and writes from eight threads across midnight. It
 * then checks that the stamps read back from both daily files strictly increase.
 */
#include "common/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using common::Log;

class LogFileTest : public ::testing::Test {
 protected:
  // Log() is shared by every test, so leaving it enabled would let one test's lines reach the next
  // test's files.
  void TearDown() override { common::Log().SetEnabled(false); }
  std::shared_ptr<common::TManualClock> clock_ =
      std::make_shared<common::TManualClock>(common::TLocalTime{2026, 12, 7, 10, 59, 14, 123});
  // Declared after clock_, so the clock it installs is already built when the guard is.
  testing_support::TLogClockGuard logClock_{clock_};
};

TEST_F(LogFileTest, LineCarriesTimeThreadTagAndEndsWithCrLf) {
  testing_support::TLogCapture capture;
  Log().Debug("TServer.Create");
  // The date of the fixed clock gives the file name: 07.12.2026 becomes test_07.12.2026.log under
  // Logs.
  const auto file = capture.Dir().Path() / "Logs" / "test_07.12.2026.log";
  // Read byte for byte, so the trailing CR stays in the text the regex sees.
  std::ifstream in(file, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  std::smatch match;
  // regex_match must cover the whole file, so exactly one line may be there, ending in CR LF right
  // after the message.
  ASSERT_TRUE(std::regex_match(
      content, match,
      std::regex(R"(\[07\.12\.2026 10:59:14\.123 \] \[(\d{8})\] \[DEBUG\] TServer\.Create\r\n)")))
      << file << ": " << content;
  // The eight-digit field is the Linux thread id of the writing thread, read as a decimal number.
  EXPECT_EQ(std::stol(match[1]), gettid());
}

TEST_F(LogFileTest, TagsAndErrorWithException) {
  testing_support::TLogCapture capture;
  Log().Info("a");
  Log().Error("b");
  Log().Error("c", std::runtime_error("boom"));
  Log().Debug("d");
  // INFO is padded to the width of the other tags, and an exception adds its what() text after a
  // space.
  EXPECT_EQ(capture.Lines(),
            (std::vector<std::string>{"[ INFO] a", "[ERROR] b", "[ERROR] c boom", "[DEBUG] d"}));
}

TEST_F(LogFileTest, DataDumpTwentyBytesALine) {
  testing_support::TLogCapture capture;
  // 45 bytes split as 20, 20 and 5, each line repeating the prefix; an empty dump still writes one
  // line holding just the prefix.
  Log().DataDump("-> ", std::string(45, '\x1A'));
  Log().DataDump("<- ", "");
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  std::string twenty = "[DEBUG] -> 1A";
  for (int i = 1; i < 20; ++i) twenty += " 1A";
  EXPECT_EQ(lines[0], twenty);
  EXPECT_EQ(lines[1], twenty);
  EXPECT_EQ(lines[2], "[DEBUG] -> 1A 1A 1A 1A 1A");
  EXPECT_EQ(lines[3], "[DEBUG] <- ");
}

TEST_F(LogFileTest, DisabledLogCreatesNothing) {
  testing_support::TTempDir dir;
  Log().SetEnabled(false);
  Log().SetDirectory(dir.Path() / "Logs");
  Log().Info("lost");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Logs"));
  Log().SetDirectory({});
}

TEST_F(LogFileTest, MidnightSwitchesToTheNextDaysFile) {
  testing_support::TLogCapture capture;
  clock_->SetLocal({2026, 12, 31, 23, 59, 59, 999});
  Log().Info("old year");
  // 23:59:59.999 plus 2 ms is 00:00:00.001 on 01.01.2027, so the second line opens the next day's
  // file and Lines() shows only that line.
  clock_->Advance(2);
  Log().Info("new year");
  const auto logs = capture.Dir().Path() / "Logs";
  EXPECT_TRUE(std::filesystem::exists(logs / "test_31.12.2026.log"));
  EXPECT_TRUE(std::filesystem::exists(logs / "test_01.01.2027.log"));
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"[ INFO] new year"});
}

TEST_F(LogFileTest, OffAndOnAgainAppendsToTheSameFile) {
  testing_support::TLogCapture capture;
  Log().Info("first");
  Log().SetEnabled(false);
  Log().Info("dropped");
  Log().SetEnabled(true);
  // Turning the log back on keeps what the file already held, so first and second end up in one
  // file.
  Log().Info("second");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"[ INFO] first", "[ INFO] second"}));
}

TEST_F(LogFileTest, UnwritableDirectoryLosesLinesWithoutRaising) {
  testing_support::TTempDir dir;
  const auto blocker = dir.Path() / "file";
  // A regular file stands where a directory is needed, so the Logs directory below it can't be
  // made.
  std::ofstream(blocker) << "x";
  Log().SetDirectory(blocker / "Logs");
  Log().SetEnabled(true);
  EXPECT_NO_THROW(Log().Info("lost"));
  Log().SetEnabled(false);
  Log().SetDirectory({});
}

// Moves one millisecond on every reading and then lets other threads run, so that a stamp taken
// outside the log's lock would be overtaken by the line of another thread.
class TSteppingClock final : public common::IClock {
 public:
  explicit TSteppingClock(common::TLocalTime start) : clock_(start) {}
  int64_t NowMs() override { return clock_.NowMs(); }
  common::TLocalTime LocalNow() override {
    common::TLocalTime now;
    {
      std::scoped_lock lock(mutex_);
      now = clock_.LocalNow();
      clock_.Advance(1);
    }
    std::this_thread::yield();
    return now;
  }
  void SleepMs(int64_t ms) override { clock_.SleepMs(ms); }

 private:
  std::mutex mutex_;
  common::TManualClock clock_;
};

// "[dd.mm.yyyy hh:mm:ss.mmm ] ..." as "yyyymmddhh:mm:ss.mmm", which sorts in time order.
std::string SortableStamp(const std::string& line) {
  // For example "[31.12.2026 23:59:59.800 ]" gives "2026123123:59:59.800".
  return line.substr(7, 4) + line.substr(4, 2) + line.substr(1, 2) + line.substr(12, 12);
}

TEST(LogFileThreads, LinesKeepTheOrderOfTheirStampsAcrossMidnight) {
  testing_support::TLogClockGuard logClock(
      std::make_shared<TSteppingClock>(common::TLocalTime{2026, 12, 31, 23, 59, 59, 800}));
  testing_support::TLogCapture capture;
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 50;
  {
    // The jthreads join at the end of this block, before the files are read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([] {
        for (int line = 0; line < kLinesEach; ++line) Log().Info("tick");
      });
    }
  }
  // The lines of the old year's file, then those of the new year's file.
  std::vector<std::string> stamps;
  for (const char* name : {"test_31.12.2026.log", "test_01.01.2027.log"}) {
    std::ifstream in(capture.Dir().Path() / "Logs" / name);
    for (std::string line; std::getline(in, line);) stamps.push_back(SortableStamp(line));
  }
  ASSERT_EQ(stamps.size(), static_cast<size_t>(kThreads * kLinesEach));
  // greater_equal also catches equal neighbours, so two lines with one stamp fail as well as lines
  // out of order.
  const auto late = std::adjacent_find(stamps.begin(), stamps.end(), std::greater_equal<>());
  EXPECT_EQ(late, stamps.end()) << *late << " is followed by " << *std::next(late);
}

}  // namespace
