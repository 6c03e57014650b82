// The printing operations on a scripted fiscal driver: checks, waits, widths and line building.
#include <gtest/gtest.h>

#include "common/driver_error.h"
#include "payment/core/driver.h"
#include "payment/tallix/slip_printer.h"
#include "recording_tallix.h"
#include "support/temp_dir.h"

namespace {

using payment::tallix::TSlipPrinter;

// printer_ wraps driver_ and the recording fiscal driver. Members initialize in declaration order:
// dir_ and clock_ exist when Options() builds driver_, and driver_ and fiscal_ exist before
// printer_ binds to them.
class SlipPrinterTest : public ::testing::Test {
 protected:
  payment::core::TDriverOptions Options() {
    payment::core::TDriverOptions options;
    options.paramsFile = dir_.Path() / "zenpa.xml";
    options.clock = &clock_;
    return options;
  }
  // The result of a call that should raise: its code (-199 for other failures) and text.
  std::pair<int32_t, std::string> Failure(const std::function<void()>& call) {
    // Returns {0, ""} when the call comes back without throwing. A driver error keeps its own
    // code.
    try {
      call();
    } catch (const common::EDriverError& error) {
      return {error.Code(), error.what()};
    } catch (const std::exception& error) {
      return {-199, error.what()};
    }
    return {0, ""};
  }

  testing_support::TTempDir dir_;
  common::TManualClock clock_;
  std::unique_ptr<payment::core::TDriver> driver_ =
      std::make_unique<payment::core::TDriver>(Options());
  testing_support::TRecordingTallix fiscal_;
  TSlipPrinter printer_{*driver_, fiscal_};
};

TEST_F(SlipPrinterTest, PreCheckPassesOnlyModesTwoAndFourWithPaper) {
  struct TCase {
    int32_t mode, submode, readCode;
    std::pair<int32_t, std::string> expected;
  };
  // Modes 2 and 4 pass with submode 0 or 3. Any other submode or mode gives -1 with its number and
  // the driver's text. A failing ReadStatus passes its code on, with text in the form "code,
  // text".
  const std::vector<TCase> cases = {
      {2, 0, 0, {0, ""}},
      {4, 0, 0, {0, ""}},
      {2, 3, 0, {0, ""}},
      {2, 1, 0, {-1, "Неверный подрежим ФР: 1, Подрежим 1"}},
      {4, 2, 0, {-1, "Неверный подрежим ФР: 2, Подрежим 2"}},
      {8, 0, 0, {-1, "Неверный режим ФР: 8, Режим 8"}},
      {3, 0, 0, {-1, "Неверный режим ФР: 3, Режим 3"}},
      {2, 0, 107, {107, "107, Ошибка 107"}},
  };
  // One fixture serves all the cases. Each case scripts a single ReadStatus code, and its only
  // submode stays in place for every later read.
  for (const TCase& c : cases) {
    fiscal_.mode = c.mode;
    fiscal_.submodes = {c.submode};
    fiscal_.failures["ReadStatus"] = {c.readCode};
    EXPECT_EQ(Failure([&] { printer_.PreCheck(); }), c.expected) << c.mode << " " << c.submode;
  }
}

TEST_F(SlipPrinterTest, WaitReadyPollsEverySecondContinuesAfterPaperAndHasACeiling) {
  // Three reads with a one-second sleep between each pair: 2000 ms pass before submode 0 reports
  // ready.
  fiscal_.submodes = {4, 4, 0};
  printer_.WaitReady();
  EXPECT_EQ(clock_.SleptMs(), 2000);
  EXPECT_EQ(fiscal_.Count("ReadStatus"), 3u);

  fiscal_.calls.clear();
  // Submode 3 makes WaitReady call ContinuePrinting and then read the status again.
  fiscal_.submodes = {3, 0};
  printer_.WaitReady();
  EXPECT_EQ(fiscal_.calls,
            (std::vector<std::string>{"ReadStatus", "ContinuePrinting", "ReadStatus"}));

  fiscal_.submodes = {7};  // unknown: ready
  EXPECT_EQ(Failure([&] { printer_.WaitReady(); }), (std::pair<int32_t, std::string>{0, ""}));
  fiscal_.submodes = {2};
  EXPECT_EQ(Failure([&] { printer_.WaitReady(); }),
            (std::pair<int32_t, std::string>{-199, "Подрежим 2"}));
  fiscal_.submodes = {3};
  fiscal_.failures["ContinuePrinting"] = {88};
  // ContinuePrinting fails once with 88, which becomes the error code. That uses up the script, so
  // in the next step it succeeds, but the submode stays 3.
  EXPECT_EQ(Failure([&] { printer_.WaitReady(); }).first, 88);
  fiscal_.submodes = {3};  // the printer never continues
  EXPECT_EQ(Failure([&] { printer_.WaitReady(); }).second, "Подрежим 3");
  fiscal_.submodes = {5};  // the printer never ends
  const int64_t before = clock_.SleptMs();
  // A single submode 5 repeats on every read, so WaitReady sleeps exactly kReadyLimitMs before it
  // fails.
  EXPECT_EQ(Failure([&] { printer_.WaitReady(); }).second, "Печать не завершилась за 300 с");
  EXPECT_EQ(clock_.SleptMs() - before, TSlipPrinter::kReadyLimitMs);
}

TEST_F(SlipPrinterTest, LineWidthIsThePrinterWidthLessBothMargins) {
  struct TCase {
    int32_t lineDots, charWidth, width;
  };
  // The width is the line's dots divided by the character width, rounded, less four characters for
  // the two two-character margins. For example 480 / 12 = 40 gives 36, and 600 / 12 = 50 gives 46.
  const std::vector<TCase> cases = {
      {432, 0, 32},   // no character width: 36 characters
      {480, 12, 36},  // 40 characters
      {426, 12, 32},  // 35.5 rounds up to 36
      {425, 12, 31},  // 35.42 rounds down to 35
      {600, 12, 46},
  };
  for (const TCase& c : cases) {
    fiscal_.fontLineWidth = c.lineDots;
    fiscal_.fontCharWidth = c.charWidth;
    printer_.LineWidth();
    EXPECT_EQ(driver_->LineWidth(), c.width) << c.lineDots << "/" << c.charWidth;
  }
  // calls accumulate across the cases, so this is the first LineWidth call: font 1 is selected
  // before its parameters are read.
  EXPECT_EQ(fiscal_.calls.front(), "FontNumber=1");
  fiscal_.failures["ReadFontParams"] = {55};
  EXPECT_EQ(Failure([&] { printer_.LineWidth(); }).second, "55, Ошибка 55");
}

TEST_F(SlipPrinterTest, LinesGetTheMarginCentringAndBlocksWithoutMargin) {
  driver_->SetLineWidth(36);
  // An empty text adds no line; the expected list has nothing for it.
  printer_.AddText("");
  printer_.AddCentered("подпись клиента");       // (36 - 15) / 2 + 0.5 = 11
  printer_.AddCentered("ОПЕРАЦИЮ ПОДТВЕРЖДАЮ");  // (36 - 20) / 2 + 0.5 = 8.5: 8
  // Text wider than the line gets the margin but no centring spaces.
  printer_.AddCentered(std::string(40, 'x'));
  // A text block gets a blank line before it and no margin. The next block is split on both "\r\n"
  // and "\n", and its trailing break adds no empty line.
  printer_.AddText("Шапка");
  printer_.AddText("Строка 1\r\nСтрока 2\nСтрока 3\r\n");
  printer_.AddLine("Терминал");
  const std::vector<std::string> expected = {
      "  " + std::string(11, ' ') + "подпись клиента",
      "  " + std::string(8, ' ') + "ОПЕРАЦИЮ ПОДТВЕРЖДАЮ",
      "  " + std::string(40, 'x'),
      "",
      "Шапка",
      "",
      "Строка 1",
      "Строка 2",
      "Строка 3",
      "  Терминал",
  };
  EXPECT_EQ(driver_->SlipLines(), expected);
}

TEST_F(SlipPrinterTest, PrintLinesKeepsTheIndexOfTheLastLinePrinted) {
  const std::vector<std::string> lines = {"a", "b", "c", "d", "e", "f"};
  // The fifth PrintLine fails: a to d are printed and e fails, so start holds 3, the index of d.
  // Calling again from start reprints d and continues to the end, which leaves start at 5, the
  // index of f.
  fiscal_.failures["PrintLine"] = {0, 0, 0, 0, 114};
  size_t start = 0;
  EXPECT_EQ(Failure([&] { printer_.PrintLines(lines, start); }).second, "114, Ошибка 114");
  EXPECT_EQ(start, 3u);
  printer_.PrintLines(lines, start);
  EXPECT_EQ(fiscal_.printed, (std::vector<std::string>{"a", "b", "c", "d", "d", "e", "f"}));
  EXPECT_EQ(start, 5u);
}

TEST_F(SlipPrinterTest, FinishSlipFeedsAndCutsByThePaperPath) {
  struct TCase {
    std::array<int32_t, 5> status;
    std::vector<std::string> calls;
  };
  const std::vector<std::string> feedAndCut = {"ReadShortStatus",
                                               "PrintStationA=1",
                                               "PrintStationB=0",
                                               "FeedCount=11",
                                               "FeedLines",
                                               "CutMode=0",
                                               "Cut"};
  const std::vector<std::string> cutOnly = {"ReadShortStatus", "CutMode=0", "Cut"};
  // Only status values 2, 4 and 5 vary. A fifth value of 5 or 11 gives a feed and a cut, and 7
  // gives a cut only. 6 gives nothing after ReadShortStatus unless the second value is 3. A fourth
  // value of 1 turns 5 into a cut only.
  const std::vector<TCase> cases = {
      {{1, 0, 2, 0, 6}, {"ReadShortStatus"}},
      {{1, 0, 2, 0, 5}, feedAndCut},
      {{1, 0, 2, 0, 11}, feedAndCut},
      {{1, 0, 2, 0, 7}, cutOnly},
      {{1, 3, 2, 0, 6}, cutOnly},  // a memory error: no feed, but a cut
      {{1, 0, 2, 1, 5}, cutOnly},
  };
  for (const TCase& c : cases) {
    fiscal_.calls.clear();
    fiscal_.statusValues = c.status;
    // Cut is scripted to fail in every case, yet FinishSlip returns normally and the calls are
    // still checked.
    fiscal_.failures["Cut"] = {1};  // ignored
    printer_.FinishSlip();
    EXPECT_EQ(fiscal_.calls, c.calls) << c.status[4];
  }
}

}  // namespace
