// Documents a user sees on the tapes: receipt copies, slip documents, reports, graphics markers.
#include <gtest/gtest.h>

#include <algorithm>

#include "command_bytes.h"
#include "emulator/model_catalogue.h"
#include "emulator/printer.h"

namespace {

using namespace emulator;
using namespace emulator_test;

// Reads the result code, the second byte of an answer. answer.at throws std::out_of_range on an
// answer shorter than two bytes, so a malformed answer fails the test instead of reading past the
// end.
uint8_t Result(const std::string& answer) { return static_cast<uint8_t>(answer.at(1)); }

// Returns the tape lines from index first to the end. A test notes Tape().size() before a command
// and passes it here to keep only what that command printed. first must not exceed tape.size().
std::vector<std::string> After(const std::vector<std::string>& tape, size_t first) {
  return {tape.begin() + static_cast<std::ptrdiff_t>(first), tape.end()};
}

// Reprinting the last paid receipt with 0x8C puts it between two copy marks and leaves the cash
// drawer unchanged. The copy is refused once a new receipt is open.
TEST(ReceiptCopyTest, TheLastReceiptAgainMarkedAsACopy) {
  TPrinter printer({.model = kFortyColumnModel, .lineTimeMs = 0});
  ASSERT_EQ(Result(printer.Execute(Open(0))), 0);
  ASSERT_EQ(Result(printer.Execute(Item(0x80, 1000, 4200, 1, "Сыр"))), 0);
  ASSERT_EQ(Result(printer.Execute(Close(5000))), 0);
  const std::vector<std::string> receipt = printer.Tape();  // header to the blank lines
  // The paid receipt is 12 lines, and its last three are the blank lines. The expected copy below
  // drops those three with receipt.end() - 3 and adds three of its own after the closing mark.
  ASSERT_EQ(receipt.size(), 2u + 2u + 2u + 3u + 3u);
  // The drawer total is recorded here so the copy can later be shown to add nothing to it.
  const int64_t drawer = printer.State().registers.cash[cash::kCashInDrawer];
  // A receipt opened and cancelled since does not replace the last one paid.
  ASSERT_EQ(Result(printer.Execute(Open(0))), 0);
  ASSERT_EQ(Result(printer.Execute(Simple(0x88))), 0);
  // The tape size is noted after the cancelled receipt, so After keeps only the copy's lines.
  const size_t before = printer.Tape().size();

  ASSERT_EQ(Result(printer.Execute(Simple(0x8C))), 0);
  const std::vector<std::string> copy = After(printer.Tape(), before);
  // The 17 spaces match centring a five-character word in 40 columns, rounded down: (40 - 5) / 2 =
  // 17.
  const std::string mark = std::string(17, ' ') + "КОПИЯ";
  std::vector<std::string> expected{mark};
  expected.insert(expected.end(), receipt.begin(), receipt.end() - 3);
  expected.push_back(mark);
  expected.insert(expected.end(), 3, "");
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(printer.State().registers.cash[cash::kCashInDrawer], drawer) << "a copy sells nothing";
  // With a receipt open, the copy is refused with 0x4A. The slip and date tests get the same code
  // when a document is open.
  ASSERT_EQ(Result(printer.Execute(Open(0))), 0);
  EXPECT_EQ(Result(printer.Execute(Simple(0x8C))), 0x4A);
}

// Builds a 0x72 command: 22 zero bytes, the quantity and price as five-byte integers, a byte 1,
// four zero bytes, then the text. In the slip test, SlipOperation(2000, 1000, ...) adds 2000 to
// the receipt total, twice the 1000 price, since a quantity of 1000 counts as one unit.
std::string SlipOperation(int64_t quantity, int64_t price, const std::string& text) {
  return TCommand(0x72, kAdmin)
      .Raw(std::string(22, '\0'))
      .Int(5, quantity)
      .Int(5, price)
      .Byte(1)
      .Int(4, 0)
      .Text(text);
}

// A slip document takes a sale, a slip operation and a charge. Ejecting is refused until the
// document is paid, and everything lands on the slip tape, not the receipt tape.
TEST(SlipTest, ASlipModelPrintsSlipDocumentsOnTheSlipTape) {
  TPrinter printer({.model = kSlipModel, .lineTimeMs = 0});
  // 0x70 opens a slip document; here all 21 of its field bytes are zero.
  const std::string open = printer.Execute(TCommand(0x70, kAdmin).Raw(std::string(21, '\0')));
  ASSERT_EQ(Result(open), 0);
  // 0x1E is operator 30, the number the admin password reports elsewhere; the document number is 1
  // as two little-endian bytes.
  EXPECT_EQ(open.substr(2), std::string("\x1E\x01\x00", 3));  // operator, document number
  EXPECT_EQ(Result(printer.Execute(Item(0x80, 1000, 100))), 0) << "a sale goes on the slip too";
  ASSERT_EQ(Result(printer.Execute(SlipOperation(2000, 1000, "Доставка"))), 0);
  // Adds a charge of 50 to the running total. Total: sale 100 + slip operation 2000 + charge 50 =
  // 2150.
  ASSERT_EQ(Result(printer.Execute(TCommand(0x75, kAdmin)
                                       .Byte(1)  // a charge
                                       .Byte(0)
                                       .Int(5, 50)
                                       .Int(5, 0)
                                       .Text(""))),
            0);
  EXPECT_EQ(Result(printer.Execute(TCommand(0x2A, kAdmin).Byte(0))), 0x4A)
      << "no ejecting a slip being printed";
  // Pays exactly the 2150 total, which the drawer check below expects to see.
  ASSERT_EQ(Result(printer.Execute(Close(2150))), 0);
  ASSERT_EQ(Result(printer.Execute(TCommand(0x2A, kAdmin).Byte(0))), 0);

  EXPECT_TRUE(printer.Tape().empty());
  const auto& slip = printer.SlipTape();
  EXPECT_NE(std::find(slip.begin(), slip.end(), "Доставка"), slip.end());
  // "ИТОГ" (4 characters) + 30 spaces + "=21.50" (6 characters) fill the 40 columns of the slip.
  EXPECT_NE(std::find(slip.begin(), slip.end(), "ИТОГ" + std::string(30, ' ') + "=21.50"),
            slip.end());
  EXPECT_EQ(slip.back(), std::string(40, '-'));
  EXPECT_EQ(printer.State().registers.cash[cash::kCashInDrawer], 2150);

  // Slip operations belong to slip documents.
  ASSERT_EQ(Result(printer.Execute(Open(0))), 0);
  // Outside a slip document, a slip operation is refused with 0x49 even though a receipt is open.
  EXPECT_EQ(Result(printer.Execute(SlipOperation(1000, 100, ""))), 0x49);
}

// A model without a slip station refuses both slip commands with 0xC6, changes no mode and prints
// nothing on the slip tape.
TEST(SlipTest, AReceiptModelRefusesSlipsAsMissing) {
  TPrinter printer({.lineTimeMs = 0});
  EXPECT_EQ(Result(printer.Execute(TCommand(0x71, kAdmin).Raw(std::string(8, '\0')))), 0xC6);
  EXPECT_EQ(Result(printer.Execute(SlipOperation(1000, 100, ""))), 0xC6);
  EXPECT_EQ(printer.State().Mode(), kModeShiftClosed);
  EXPECT_TRUE(printer.SlipTape().empty());
}

// A report command paired with the line prefixes it must print.
struct TReportCase {
  const char* name;
  std::string command;
  std::vector<std::string> lines;  // lines the tape must hold afterwards
};

// The expected values follow from the single sale in PrintsWhatTheShiftHolds: one unit at 12.00 in
// department 3, tax group 2.
std::vector<TReportCase> ReportCases() {
  // Builds a 40-column line with the left text flush left and the right text flush right, padding
  // by characters, not bytes.
  auto line = [](const std::string& left, const std::string& right) {
    const auto characters = [](const std::string& text) {
      // Counts UTF-8 characters by skipping continuation bytes of the form 10xxxxxx. "ПРОДАЖИ" is
      // 14 bytes but counts 7, so line("ПРОДАЖИ", "=12.00") pads 40 - 7 - 6 = 27 spaces.
      return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    };
    return left + std::string(40 - characters(left) - characters(right), ' ') + right;
  };
  // Tax group 1 shows 0.00 because the sale went to group 2. The centred lines match rounding
  // down: (40 - 3) / 2 = 18 spaces for "АКТ" and "№12", and (40 - 18) / 2 = 11 for the trailer.
  // The 12-digit barcode value is printed with a 13th digit appended.
  return {
      {"Departments", Simple(0x42), {"СЕКЦИЯ 3", line("ПРОДАЖИ", "=12.00")}},
      {"Taxes",
       Simple(0x43),
       {line("ОБОРОТ ПО НАЛОГУ 1", "=0.00"), line("ОБОРОТ ПО НАЛОГУ 2", "=12.00")}},
      {"OperatingRegisters", Simple(0x2C), {line("РЕГИСТР 144", "1"), line("РЕГИСТР 152", "1")}},
      {"DocumentHeader",
       TCommand(0x18, kAdmin).Text("АКТ", 30).Int(2, 12),
       {std::string(18, ' ') + "АКТ", std::string(18, ' ') + "№12"}},
      {"Trailer", Simple(0x54), {std::string(11, ' ') + "СПАСИБО ЗА ПОКУПКУ"}},
      {"Barcode", TCommand(0xC2, kAdmin).Int(5, 460123456789), {"[EAN-13 4601234567893]"}},
      {"Graphics", TCommand(0xC3, kAdmin).Int(2, 1).Int(2, 200), {"[ГРАФИКА 1-200]"}},
      {"BarLine", TCommand(0xC5, kAdmin).Int(2, 30).Raw(std::string(40, '\xFF')), {"[ЛИНИЯ x30]"}},
  };
}

// Lets gtest show the case name instead of a byte dump when a case fails.
void PrintTo(const TReportCase& c, std::ostream* out) { *out << c.name; }

class ReportTest : public ::testing::TestWithParam<TReportCase> {};

TEST_P(ReportTest, PrintsWhatTheShiftHolds) {
  TPrinter printer({.model = kFortyColumnModel, .lineTimeMs = 0});
  ASSERT_EQ(Result(printer.Execute(Open(0))), 0);
  // Department 3, tax group 2.
  ASSERT_EQ(Result(printer.Execute(
                TCommand(0x80, kAdmin).Int(5, 1000).Int(5, 1200).Byte(3).Raw("\2\0\0\0").Text(""))),
            0);
  // Pays exactly the 12.00 total so the shift holds one closed receipt before the report.
  ASSERT_EQ(Result(printer.Execute(Close(1200))), 0);
  const size_t before = printer.Tape().size();
  ASSERT_EQ(Result(printer.Execute(GetParam().command)), 0);
  const std::vector<std::string> printed = After(printer.Tape(), before);
  // Each expected line only has to start some printed line (rfind(line, 0) == 0 tests a prefix).
  // Order is not checked, and one printed line may satisfy several expectations.
  for (const std::string& line : GetParam().lines) {
    EXPECT_NE(std::find_if(printed.begin(), printed.end(),
                           [&](const std::string& p) { return p.rfind(line, 0) == 0; }),
              printed.end())
        << line;
  }
}

// The case names become the test names, so gtest requires them to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, ReportTest, ::testing::ValuesIn(ReportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Both drawers 0 and 1 count an opening. Changing the host's port rate is reported to the link
// once. The decimal-point setting is refused while a receipt is open.
TEST(HardwareTest, DrawerPortsAndTheDecimalPoint) {
  TPrinter printer({.model = kFortyColumnModel, .lineTimeMs = 0});
  ASSERT_EQ(Result(printer.Execute(TCommand(0x28, kAdmin).Byte(1))), 0);
  ASSERT_EQ(Result(printer.Execute(TCommand(0x28, kAdmin).Byte(0))), 0);
  EXPECT_EQ(printer.State().drawerOpenings, 2u);

  // Port 0's answer is the baud code and the time-out byte; after the 0x14 below it reads back
  // exactly the 2 and 156 written.
  EXPECT_EQ(printer.Execute(TCommand(0x15, kAdmin).Byte(0)).substr(2), "\x06\x64");
  // Baud code 2 on port 0 is the change that TakeNewLineBaudRate then reports as 9600.
  ASSERT_EQ(Result(printer.Execute(TCommand(0x14, kAdmin).Byte(0).Byte(2).Byte(156))), 0);
  EXPECT_EQ(printer.Execute(TCommand(0x15, kAdmin).Byte(0)).substr(2), "\x02\x9C");
  EXPECT_EQ(printer.TakeNewLineBaudRate(), 9600);
  // The new rate is handed over once; a second take finds nothing.
  EXPECT_EQ(printer.TakeNewLineBaudRate(), std::nullopt);
  ASSERT_EQ(Result(printer.Execute(TCommand(0x14, kAdmin).Byte(1).Byte(3).Byte(1))), 0);
  EXPECT_EQ(printer.TakeNewLineBaudRate(), std::nullopt) << "port 1 is not the host's";

  ASSERT_EQ(Result(printer.Execute(TCommand(0x20, kAdmin).Byte(0))), 0);
  // Bit 0x10 of the first flags byte (answer byte 3) is clear after point position 0 was chosen.
  EXPECT_EQ(printer.Execute(Simple(0x10))[3] & 0x10, 0) << "sums without decimals";
  ASSERT_EQ(Result(printer.Execute(Open(0))), 0);
  EXPECT_EQ(Result(printer.Execute(TCommand(0x20, kAdmin).Byte(1))), 0x4A);
}

}  // namespace

namespace {

TEST(SlipTest, ASlipWaitsForANewDateToBeConfirmedLikeAnyDocument) {
  TPrinter printer({.model = kSlipModel, .lineTimeMs = 0});
  // The braces build a three-byte string from an initializer list of chars: day, month, year minus
  // 2000. Parentheses would pick the count-and-character constructor instead.
  const std::string newDate{1, 3, 27};  // 01.03.2027
  ASSERT_EQ(Result(printer.Execute(TCommand(0x22, kAdmin).Raw(newDate))), 0);
  const std::string openSlip = TCommand(0x70, kAdmin).Raw(std::string(21, '\0'));
  EXPECT_EQ(Result(printer.Execute(openSlip)), 0xC0) << "a slip under a date not confirmed";
  ASSERT_EQ(Result(printer.Execute(TCommand(0x23, kAdmin).Raw(newDate))), 0);
  ASSERT_EQ(Result(printer.Execute(openSlip)), 0);
  EXPECT_EQ(Result(printer.Execute(TCommand(0x22, kAdmin).Raw(newDate))), 0x4A)
      << "no new date with a document open";
}

}  // namespace
