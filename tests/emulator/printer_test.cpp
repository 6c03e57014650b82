// The printer without its link: command checks, passwords, status answers, tables, printing.
#include "emulator/printer.h"

#include <gtest/gtest.h>

#include <random>

#include "command_bytes.h"
#include "common/clock.h"
#include "emulator/model_catalogue.h"
#include "emulator/result_codes.h"
#include "fiscal/device/long_printer_status.h"
#include "fiscal/device/printer_status.h"

namespace {

using namespace emulator;
using namespace emulator_test;
using fiscal::device::ExpandStatusFlags;

uint8_t Result(const std::string& answer) { return static_cast<uint8_t>(answer.at(1)); }

// Require(false, code) throws an ERefused that can be caught as std::exception, carrying both its
// text and its code.
TEST(Refusal, IsAStandardExceptionCarryingItsCodeAndText) {
  try {
    Require(false, kInvalidPassword);
    FAIL() << "no refusal";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Invalid password");
    const auto* refusal = dynamic_cast<const ERefused*>(&error);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->Code(), kInvalidPassword);
  }
}

struct TRefusalCase {
  const char* name;
  std::string command;
  uint8_t result;
};

// Each case runs on a fresh default printer: shift closed, no receipt open, no slip station, no
// shift records. A missing or short field, such as a three-byte password, gives 0x33. A password
// nobody owns gives 0x4F. Limits match TableTest: table 1 field 3 accepts 10..1000, so 5 is
// refused; table 2 field 1 holds 21 characters, so 22 is refused; table 1 field 1 takes one byte,
// so two are refused. Every slip command gives 0xC6.
std::vector<TRefusalCase> RefusalCases() {
  return {
      {"UnknownCommand", TCommand(0x77, kAdmin), 0x37},
      {"NoPassword", TCommand(0x10), 0x33},
      {"ShortPassword", TCommand(0x10).Int(3, kAdmin), 0x33},
      {"WrongPassword", TCommand(0x10, 31), 0x4F},
      {"PrintStringWithoutFlags", TCommand(0x17, kAdmin), 0x33},
      {"SaleWithoutPrice", TCommand(0x80, kAdmin).Int(5, 1000), 0x33},
      {"CloseWithoutPayments", TCommand(0x85, kAdmin).Int(5, 100), 0x33},
      {"NoSuchFont", TCommand(0x2F, kAdmin).Byte(2).Byte(4).Text("x"), 0x33},
      {"NoSuchFontInfo", TCommand(0x26, kAdmin).Byte(0), 0x33},
      {"FeedNoLines", TCommand(0x29, kAdmin).Byte(2).Byte(0), 0x33},
      {"CutTypeUnknown", TCommand(0x25, kAdmin).Byte(2), 0x33},
      {"ReceiptTypeUnknown", TCommand(0x8D, kAdmin).Byte(4), 0x33},
      {"CashInNothing", TCommand(0x50, kAdmin).Int(5, 0), 0x33},
      {"TableUndefined", TCommand(0x2D, kAdmin).Byte(9), 0x5D},
      {"FieldUndefined", TCommand(0x2E, kAdmin).Byte(1).Byte(4), 0x33},
      {"RowUndefined", TCommand(0x1F, kAdmin).Byte(1).Int(2, 2).Byte(1), 0x33},
      {"TableWriteByOperator", TCommand(0x1E, 5).Byte(1).Int(2, 1).Byte(1).Byte(1), 0x4F},
      {"TableValueBelowMinimum", TCommand(0x1E, kAdmin).Byte(1).Int(2, 1).Byte(3).Int(2, 5), 0x33},
      {"TableValueWrongSize", TCommand(0x1E, kAdmin).Byte(1).Int(2, 1).Byte(1).Int(2, 1), 0x33},
      {"TableTextTooLong", TCommand(0x1E, kAdmin).Byte(2).Int(2, 1).Byte(1).Text("x", 22), 0x33},
      {"TimeOutOfRange", TCommand(0x21, kAdmin).Byte(24).Byte(0).Byte(0), 0x33},
      {"DateDoesNotExist", TCommand(0x22, kAdmin).Byte(31).Byte(2).Byte(27), 0x22},
      {"DateBeforeTheFiscalMemory", TCommand(0x22, kAdmin).Byte(31).Byte(12).Byte(23), 0x13},
      {"ConfirmWithoutNewDate", TCommand(0x23, kAdmin).Byte(1).Byte(1).Byte(27), 0x73},
      {"SerialIsWrittenOnce", TCommand(0x60, 0).Int(4, 1), 0x12},
      {"LongSerialTooLong", TCommand(0x0E, 0).Int(7, 100000000000000), 0x33},
      {"FiscalizationByAnOperator", TCommand(0x65, 1).Int(4, 1).Int(4, 1).Int(4, 1), 0x4F},
      {"NoSuchFiscalization", TCommand(0x69, kAdmin).Byte(2), 0x33},
      {"NoShiftRecordsYet", Simple(0x64), 0x19},
      {"ShiftRangeBackwards", TCommand(0x67, kAdmin).Byte(0).Int(2, 2).Int(2, 1), 0x17},
      {"DateRangeBackwards",
       TCommand(0x66, kAdmin).Byte(0).Byte(2).Byte(1).Byte(27).Byte(1).Byte(1).Byte(27), 0x18},
      {"ReportOfNoShifts", TCommand(0x67, kAdmin).Byte(0).Int(2, 1).Int(2, 9), 0x19},
      {"JournalShiftUnknown", TCommand(0xBA, kAdmin).Int(2, 1), 0xA9},
      {"JournalLineWithoutReport", Simple(0xB3), 0xA9},
      {"JournalReportBackwards", TCommand(0xA3, kAdmin).Byte(0).Int(2, 2).Int(2, 1), 0xA2},
      {"NoReceiptToCopy", Simple(0x8C), 0x56},
      {"DocTrailerValueUnknown", TCommand(0x53, kAdmin).Byte(2), 0x33},
      {"PortUnknown", TCommand(0x15, kAdmin).Byte(2), 0x33},
      {"BaudCodeUnknown", TCommand(0x14, kAdmin).Byte(0).Byte(7).Byte(100), 0x33},
      {"BaudRateTheModelLacks", TCommand(0x14, kAdmin).Byte(0).Byte(6).Byte(100), 0x33},
      {"DrawerUnknown", TCommand(0x28, kAdmin).Byte(2), 0x33},
      {"GraphicsLineOutsideMemory", TCommand(0xC4, kAdmin).Int(2, 499), 0x33},
      {"GraphicsFromLineZero", TCommand(0xC1, kAdmin).Byte(0).Byte(1), 0x33},
      {"BarcodeOfThirteenDigits", TCommand(0xC2, kAdmin).Int(5, 1000000000000), 0x33},
      {"TestPeriodZero", TCommand(0x19, kAdmin).Byte(0), 0x33},
      {"PointPositionUnknown", TCommand(0x20, kAdmin).Byte(2), 0x33},
      {"ClearingByAnOperator", TCommand(0x27, 1), 0x4F},
      {"SlipDocumentWithoutSlipStation", TCommand(0x70, kAdmin).Raw(std::string(21, '\0')), 0xC6},
      {"StandardSlipWithoutSlipStation", TCommand(0x71, kAdmin).Raw(std::string(8, '\0')), 0xC6},
      {"SlipOperationWithoutSlipStation", TCommand(0x73, kAdmin).Raw(std::string(20, '\0')), 0xC6},
      {"SlipDiscountWithoutSlipStation", TCommand(0x75, kAdmin).Raw(std::string(12, '\0')), 0xC6},
      {"EjectWithoutSlipStation", TCommand(0x2A, kAdmin).Byte(0), 0xC6},
  };
}

void PrintTo(const TRefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusalTest : public ::testing::TestWithParam<TRefusalCase> {};

// A refusal answer is always exactly two bytes: the echoed command code and the result.
TEST_P(RefusalTest, AnswersTheCodeAndTheResult) {
  TPrinter printer({.lineTimeMs = 0});
  const std::string answer = printer.Execute(GetParam().command);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0], GetParam().command[0]);
  EXPECT_EQ(Result(answer), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every code from 0 to 255 is fed random payloads of several lengths; each answer must echo the
// code, carry a result and stay within 255 bytes.
TEST(PrinterInputTest, AnyBytesGetAnAnswerWithTheirCode) {
  // A receipt printer and one with a slip station, so the slip commands run to their end too.
  for (const int model : {7, kSlipModel}) {
    TPrinter printer({.model = model, .lineTimeMs = 0});
    // An empty command is answered with code 0 and the unknown-command result 0x37.
    EXPECT_EQ(printer.Execute(""), std::string("\x00\x37", 2));
    // The fixed seed makes the random bytes the same on every run, so a failure reproduces.
    std::mt19937 random(7);
    for (int code = 0; code < 256; ++code) {
      for (size_t length : {0, 1, 4, 5, 12, 30, 60, 250}) {
        std::string command(1, static_cast<char>(code));
        // A valid password half of the time, so the handlers see the random fields too.
        if (length >= 4 && random() % 2 == 0) command += std::string("\x1E\0\0\0", 4);
        while (command.size() < length + 1) command += static_cast<char>(random());
        const std::string answer = printer.Execute(command);
        ASSERT_GE(answer.size(), 2u);
        EXPECT_EQ(answer[0], command[0]);
        ASSERT_LE(answer.size(), 255u);
      }
      // Leave no receipt open and no date waiting, so the next codes meet every mode.
      printer.Execute(Simple(0x88));
      printer.Execute(Simple(0x16));
    }
  }
}

// config.passwords adds password 4321 for operator 7. Passwords 1, 28 and 29 name operators of the
// same number, and 79 names operator 30.
TEST(PasswordTest, PasswordsNameTheOperator) {
  TPrinterConfig config{.lineTimeMs = 0};
  config.passwords[4321] = 7;
  TPrinter printer(config);
  for (auto [password, operatorNumber] :
       std::vector<std::pair<uint32_t, int>>{{1, 1}, {28, 28}, {29, 29}, {79, 30}, {4321, 7}}) {
    const std::string answer = printer.Execute(TCommand(0x10, password));
    ASSERT_EQ(Result(answer), 0) << password;
    // Byte 2 of the short status answer is the operator the password names.
    EXPECT_EQ(answer[2], operatorNumber) << password;
  }
  // Passwords 0, 31, 78 and the largest 32-bit value name no operator and are refused with 0x4F.
  for (uint32_t wrong : {0u, 31u, 78u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Result(printer.Execute(TCommand(0x10, wrong))), 0x4F) << wrong;
  }
}

TEST(StatusTest, ShortAndLongStatusTellModeSubmodeAndPaper) {
  TPrinter printer({.lineTimeMs = 0});
  // The argument 3 of Open shows up in the high nibble of the mode byte: kModeDocumentOpen | 3 <<
  // 4.
  printer.Execute(Open(3));
  printer.SetPaperOut(true);

  const std::string brief = printer.Execute(TCommand(0x10, 7));
  ASSERT_EQ(brief.size(), 2u + 11u);
  EXPECT_EQ(brief[2], 7);  // operator
  // The two flag bytes are combined little-endian; bit 1 is set while the receipt paper is out.
  const auto flags = ExpandStatusFlags(static_cast<uint8_t>(brief[3]) | brief[4] << 8);
  EXPECT_TRUE(flags[1]) << "receipt paper missing";
  EXPECT_EQ(static_cast<uint8_t>(brief[5]), kModeDocumentOpen | 3 << 4);
  EXPECT_EQ(brief[6], kSubmodePaperOut);

  printer.SetPaperOut(false);
  const std::string full = printer.Execute(TCommand(0x11, kAdmin));
  // The long status body is 46 bytes; the admin password reports operator 30 in it.
  ASSERT_EQ(full.size(), 2u + 46u);
  const auto status = fiscal::device::DecodeLongStatus(full.substr(2));
  EXPECT_EQ(status.OperatorNumber, 30);
  EXPECT_EQ(status.Mode, kModeDocumentOpen | 3 << 4);
  EXPECT_EQ(status.Submode, kSubmodeReady);
  EXPECT_FALSE(ExpandStatusFlags(status.Flags)[1]);
  EXPECT_EQ(status.SerialNumber, "12345678");
  EXPECT_EQ(status.DocumentNumber, 0);
}

TEST(StatusTest, DeviceMetricsCarryModelAndNameInWindows1251) {
  TPrinter printer({.model = 252, .name = "ФР-тест", .lineTimeMs = 0});
  const std::string answer = printer.Execute(std::string(1, '\xFC'));
  ASSERT_EQ(Result(answer), 0);
  // The model byte follows four fixed bytes, so 0xFC here is model 252; the name follows from byte
  // 8 in Windows-1251.
  EXPECT_EQ(answer.substr(2, 6), std::string("\0\0\1\0\xFC\0", 6));
  EXPECT_EQ(answer.substr(8), common::Utf8ToWin1251("ФР-тест"));
}

TEST(TableTest, DescriptionsAndValues) {
  TPrinter printer({.lineTimeMs = 0});
  const std::string table = printer.Execute(TCommand(0x2D, kAdmin).Byte(1));
  // The 40-byte name field is the 16-character name padded with 24 zero bytes, followed by the row
  // count as two little-endian bytes and the field count.
  ASSERT_EQ(table.size(), 2u + 43u);
  EXPECT_EQ(table.substr(2, 16), "Receipt settings");
  EXPECT_EQ(table.substr(18, 24), std::string(24, '\0'));
  EXPECT_EQ(table.substr(42), std::string("\1\0\3", 3));  // one row, three fields

  const std::string field = printer.Execute(TCommand(0x2E, kAdmin).Byte(1).Byte(3));
  ASSERT_EQ(field.size(), 2u + 42u + 4u);
  EXPECT_EQ(field.substr(42), std::string("\0\2\x0A\0\xE8\x03", 6));  // integer, 2 bytes, 10..1000
  const std::string text = printer.Execute(TCommand(0x2E, kAdmin).Byte(2).Byte(1));
  // A text field describes only its type and size, so its answer is shorter than the integer
  // field's.
  EXPECT_EQ(text.substr(42), std::string("\1\x15", 2));  // text of 21, no limits

  // Password 79 writes 500, inside 10..1000. Password 1 can read the value back as F4 01 (500
  // little-endian), while RefusalCases shows an operator's write is refused.
  EXPECT_EQ(Result(printer.Execute(TCommand(0x1E, 79).Byte(1).Int(2, 1).Byte(3).Int(2, 500))), 0);
  EXPECT_EQ(printer.Execute(TCommand(0x1F, 1).Byte(1).Int(2, 1).Byte(3)).substr(2), "\xF4\x01");
}

TEST(TableTest, HeaderAndFeedSettingsShapeTheReceipt) {
  TPrinter printer({.model = kFortyColumnModel, .lineTimeMs = 0});
  auto write = [&](uint8_t table, uint16_t row, uint8_t field, const std::string& value) {
    return Result(
        printer.Execute(TCommand(0x1E, kAdmin).Byte(table).Int(2, row).Byte(field).Raw(value)));
  };
  ASSERT_EQ(write(3, 1, 1, common::Utf8ToWin1251("МАГАЗИН №1")), 0);
  // Header row 2 is set to zeros and, as the expected tape shows, prints no line.
  ASSERT_EQ(write(3, 2, 1, std::string(40, '\0')), 0);
  ASSERT_EQ(write(1, 1, 1, std::string(1, '\0')), 0);  // no feed after documents
  printer.Execute(Open(0));
  printer.Execute(Simple(0x88));
  // 15 spaces centre the 10-character header. 19 characters + 19 spaces + "№1" fill 40 columns. No
  // blank lines follow because the feed setting was written as 0.
  const std::vector<std::string> expected = {
      std::string(15, ' ') + "МАГАЗИН №1", "Сист. администратор" + std::string(19, ' ') + "№1",
      std::string(16, ' ') + "ПРОДАЖА", std::string(12, ' ') + "ЧЕК АННУЛИРОВАН"};
  EXPECT_EQ(printer.Tape(), expected);
}

struct TPrintCase {
  const char* name;
  std::string command;
  std::vector<std::string> tape;
};

// Bold text and font 2 keep half the forty columns, 20 characters. Flag 1 alone sends a string to
// the journal and nothing to the receipt tape, so that case expects an empty tape.
std::vector<TPrintCase> PrintCases() {
  const std::string sixty = std::string(30, 'a') + std::string(30, 'b');
  return {
      {"StringInWindows1251", TCommand(0x17, kAdmin).Byte(2).Text("Привет, мир"), {"Привет, мир"}},
      {"JournalOnlyStringNotOnReceipt", TCommand(0x17, kAdmin).Byte(1).Text("x"), {}},
      {"StringKeepsInnerBlanks", TCommand(0x17, kAdmin).Byte(3).Text(" a  b "), {" a  b "}},
      {"BoldStringIsTwentyWide",
       TCommand(0x12, kAdmin).Byte(2).Raw(std::string(25, 'W')),
       {std::string(20, 'W')}},
      {"FontTwoCutsToTwenty",
       TCommand(0x2F, kAdmin).Byte(2).Byte(2).Text(sixty.substr(0, 40)),
       {std::string(20, 'a')}},
      {"ShortTextField", TCommand(0x17, kAdmin).Byte(2).Raw("abc"), {"abc"}},
      {"FeedGivesBlankLines", TCommand(0x29, kAdmin).Byte(2).Byte(3), {"", "", ""}},
      {"CutPrintsNothing", TCommand(0x25, kAdmin).Byte(0), {}},
  };
}

void PrintTo(const TPrintCase& c, std::ostream* out) { *out << c.name; }

// A plain line is cut to the model's width and a bold line to half of it. For example, model 252
// keeps 24 and 12 of the 60 characters.
TEST(TapeTest, PaperIsAsWideAsTheModelPrints) {
  const std::string sixty(60, 'w');
  for (const auto& [model, width] : std::vector<std::pair<int, size_t>>{
           {250, 48}, {7, 50}, {252, 24}, {kFortyColumnModel, 40}}) {
    TPrinter printer({.model = model, .lineTimeMs = 0});
    ASSERT_EQ(Result(printer.Execute(TCommand(0x17, kAdmin).Byte(2).Raw(sixty))), 0);
    ASSERT_EQ(Result(printer.Execute(TCommand(0x12, kAdmin).Byte(2).Raw(sixty))), 0);
    EXPECT_EQ(printer.Tape(),
              (std::vector<std::string>{std::string(width, 'w'), std::string(width / 2, 'w')}))
        << model;
  }
}

class TapeTest : public ::testing::TestWithParam<TPrintCase> {};

TEST_P(TapeTest, PrintedLinesAsUtf8) {
  TPrinter printer({.model = kFortyColumnModel, .lineTimeMs = 0});
  ASSERT_EQ(Result(printer.Execute(GetParam().command)), 0);
  EXPECT_EQ(printer.Tape(), GetParam().tape);
}

INSTANTIATE_TEST_SUITE_P(Printing, TapeTest, ::testing::ValuesIn(PrintCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each line takes 10 ms on a manual clock, so printing finishes only when the test advances the
// clock.
class PrintTimeTest : public ::testing::Test {
 protected:
  std::string PrintLine(const std::string& text) {
    return printer_.Execute(TCommand(0x17, kAdmin).Byte(2).Text(text));
  }
  // Advance lets the printer apply the time the manual clock has moved before the submode is read.
  uint8_t Submode() {
    printer_.Advance();
    return printer_.State().mechanism.Submode();
  }

  // clock_ is declared before printer_, which holds only its raw pointer, so it is built first and
  // outlives printer_.
  std::shared_ptr<common::TManualClock> clock_ = std::make_shared<common::TManualClock>();
  TPrinter printer_{{.lineTimeMs = 10, .clock = clock_.get()}};
};

// A line reaches the tape only after its 10 ms have passed. Meanwhile a second print is refused
// with 0x50 but status still answers.
TEST_F(PrintTimeTest, LinesTakeTheirTimeAndPrintingCommandsWait) {
  ASSERT_EQ(Result(PrintLine("one")), 0);
  EXPECT_TRUE(printer_.Tape().empty());
  EXPECT_EQ(Submode(), kSubmodePrinting);
  EXPECT_EQ(Result(PrintLine("two")), 0x50);
  EXPECT_EQ(Result(printer_.Execute(TCommand(0x10, kAdmin))), 0) << "status while printing";

  clock_->Advance(10);
  EXPECT_EQ(Submode(), kSubmodeReady);
  EXPECT_EQ(printer_.Tape(), std::vector<std::string>{"one"});
  EXPECT_EQ(Result(PrintLine("two")), 0);
}

TEST_F(PrintTimeTest, ZReportHoldsTheLongReportModeWhileItPrints) {
  // A cash-in first, with a second for its printing to finish, so the Z report starts from a ready
  // printer.
  printer_.Execute(CashMove(0x50, 100));
  clock_->Advance(1000);
  ASSERT_EQ(Result(printer_.Execute(Simple(0x41))), 0);
  EXPECT_EQ(printer_.State().Mode(), kModeLongReport);
  EXPECT_EQ(Submode(), kSubmodePrintingLongReport);
  // 50 ms is too short for the report, so the long report mode still holds.
  clock_->Advance(50);
  EXPECT_EQ(printer_.State().Mode(), kModeLongReport);
  clock_->Advance(1000);
  EXPECT_EQ(Submode(), kSubmodeReady);
  EXPECT_EQ(printer_.State().Mode(), kModeShiftClosed);
  EXPECT_EQ(printer_.Tape().back(), "");
}

// The paper runs out after two lines of the report. Until ContinuePrint (0xB0), printing is
// refused with 0x6B while the paper is out and with 0x58 once it is back, and the tape does not
// grow.
TEST_F(PrintTimeTest, PaperRunningOutStopsPrintingUntilContinue) {
  printer_.PaperOutAfterLines(2);
  ASSERT_EQ(Result(printer_.Execute(Simple(0x40))), 0);  // X report, a dozen lines
  clock_->Advance(1000);
  EXPECT_EQ(Submode(), kSubmodePaperOutPrinting);
  EXPECT_EQ(printer_.Tape().size(), 2u);
  EXPECT_EQ(Result(PrintLine("x")), 0x6B);
  EXPECT_EQ(Result(printer_.Execute(Simple(0xB0))), 0x6B);

  printer_.SetPaperOut(false);
  EXPECT_EQ(Submode(), kSubmodeAwaitingContinue);
  EXPECT_EQ(Result(PrintLine("x")), 0x58);
  clock_->Advance(1000);
  EXPECT_EQ(printer_.Tape().size(), 2u) << "nothing prints before ContinuePrint";

  ASSERT_EQ(Result(printer_.Execute(Simple(0xB0))), 0);
  EXPECT_EQ(Submode(), kSubmodePrinting);
  clock_->Advance(1000);
  EXPECT_EQ(Submode(), kSubmodeReady);
  EXPECT_GT(printer_.Tape().size(), 10u);
}

// Paper out while idle changes only the submode: printing is refused with 0x6B, the long status
// still answers, and restoring the paper makes the printer ready with no ContinuePrint.
TEST_F(PrintTimeTest, PaperOutWhileIdle) {
  printer_.SetPaperOut(true);
  EXPECT_EQ(Submode(), kSubmodePaperOut);
  EXPECT_EQ(Result(PrintLine("x")), 0x6B);
  EXPECT_EQ(Result(printer_.Execute(TCommand(0x11, kAdmin))), 0);
  printer_.SetPaperOut(false);
  EXPECT_EQ(Submode(), kSubmodeReady);
  EXPECT_EQ(Result(PrintLine("x")), 0);
}

}  // namespace
