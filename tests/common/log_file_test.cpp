#include "common/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/clock.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using common::Log;

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ =
        std::make_shared<common::TManualClock>(common::TLocalTime{2026, 12, 7, 10, 59, 14, 123});
    common::SetClock(clock_);
  }
  void TearDown() override {
    common::Log().SetEnabled(false);
    common::SetClock(nullptr);
  }
  std::shared_ptr<common::TManualClock> clock_;
};

TEST_F(LogFileTest, LineCarriesTimeThreadTagAndEndsWithCrLf) {
  testing_support::TLogCapture capture;
  Log().Debug("TServer.Create");
  const auto file = capture.Dir().Path() / "Logs" / "test_07.12.2026.log";
  std::ifstream in(file, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(content.empty()) << file;
  EXPECT_TRUE(content.starts_with("[07.12.2026 10:59:14.123 ] ["));
  EXPECT_TRUE(content.ends_with("] [DEBUG] TServer.Create\r\n"));
  // The thread id is eight decimal digits.
  EXPECT_EQ(content.substr(27, 10).size(), 10u);
  EXPECT_EQ(content[36], ']');
}

TEST_F(LogFileTest, TagsAndErrorWithException) {
  testing_support::TLogCapture capture;
  Log().Info("a");
  Log().Error("b");
  Log().Error("c", std::runtime_error("boom"));
  Log().Debug("d");
  EXPECT_EQ(capture.Lines(),
            (std::vector<std::string>{"[ INFO] a", "[ERROR] b", "[ERROR] c boom", "[DEBUG] d"}));
}

TEST_F(LogFileTest, DataDumpTwentyBytesALine) {
  testing_support::TLogCapture capture;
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
  Log().Info("second");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"[ INFO] first", "[ INFO] second"}));
}

TEST_F(LogFileTest, UnwritableDirectoryLosesLinesWithoutRaising) {
  testing_support::TTempDir dir;
  const auto blocker = dir.Path() / "file";
  std::ofstream(blocker) << "x";
  Log().SetDirectory(blocker / "Logs");
  Log().SetEnabled(true);
  EXPECT_NO_THROW(Log().Info("lost"));
  Log().SetEnabled(false);
  Log().SetDirectory({});
}

}  // namespace
