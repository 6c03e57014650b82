// The printer's receipt and shift state machine, without the link.
#include <gtest/gtest.h>

#include "command_bytes.h"
#include "emulator/printer.h"
#include "emulator/registers.h"

namespace {

using namespace emulator;
using namespace emulator_test;

// One scripted command and the result code expected in byte 1 of its answer; byte 0 of the answer
// must echo the command's first byte.
struct TStep {
  std::string command;
  uint8_t result;
};

// A receipt scenario run on a fresh printer: the steps run in order, then only the listed
// registers and the final mode are compared, so intermediate values are never checked and unlisted
// registers may hold anything.
struct TReceiptCase {
  const char* name;
  std::vector<TStep> steps;
  std::vector<std::pair<int, int64_t>> cash;  // cash register, value afterwards
  std::vector<std::pair<int, int>> counters;  // operating register, value afterwards
  // Compared with State().Mode(); while a document is open, the cases show the receipt type from
  // Open in bits 4 and up, e.g. Open(2) gives kModeDocumentOpen | 2 << 4.
  uint8_t mode;
};

// Operation codes that Item and Amount put first in the command, so each answer echoes them back
// in byte 0.
constexpr uint8_t kSale = 0x80, kBuy = 0x81, kReturnSale = 0x82, kStorno = 0x84;
constexpr uint8_t kDiscount = 0x86, kCharge = 0x87, kStornoDiscount = 0x8A, kStornoCharge = 0x8B;

// The third argument picks the operation column: 0 for sales, 2 for the returns that a receipt
// opened with Open(2) registers.
const int kSales1 = DepartmentRegister(cash::kShiftSales, 1, 0);
const int kSales2 = DepartmentRegister(cash::kShiftSales, 2, 0);
const int kReturns1 = DepartmentRegister(cash::kShiftSales, 1, 2);

// Item(kSale, 2000, 1000) is 2.000 × 10.00 = 2000. Cash beyond the sum is change, so Close(5000)
// leaves only 2000 in the drawer. The discount case runs 10000 − 1000 + 500 = 9500, then the 1000
// given at close takes 950, ten percent, leaving 8550. Storno amounts of 1001 and 501 exceed the
// 1000 discount and 500 charge, and a second storno of 2000 exceeds the 1000 left, so all three
// are refused and leave the totals as they were.
std::vector<TReceiptCase> Cases() {
  return {
      {"SaleClosedReachesShiftAndDrawer",
       {{Open(0), 0}, {Item(kSale, 2000, 1000), 0}, {Close(5000), 0}},
       {{kSales1, 2000}, {cash::kCashInDrawer, 2000}, {cash::kShiftPayments, 2000}},
       {{counter::kShiftReceipts, 1}, {counter::kDocumentNumber, 1}},
       kModeShiftOpen},
      {"CancelLeavesShiftAndDrawer",
       {{Open(0), 0}, {Item(kSale, 2000, 1000), 0}, {Simple(0x88), 0}},
       {{kSales1, 0}, {cash::kCashInDrawer, 0}, {DepartmentRegister(cash::kReceiptSales, 1, 0), 0}},
       {{counter::kShiftReceipts, 0}, {counter::kShiftCancelled, 1}},
       kModeShiftOpen},
      {"SaleOutsideReceiptRefused",
       {{Item(kSale, 1000, 100), 0x55}, {Close(100), 0x55}, {Simple(0x89), 0x55}},
       {{kSales1, 0}},
       {},
       kModeShiftClosed},
      {"BuyInSaleReceiptRefused",
       {{Open(0), 0}, {Item(kBuy, 1000, 100), 0x49}},
       {},
       {},
       kModeDocumentOpen},
      {"SecondOpenRefused", {{Open(1), 0}, {Open(0), 0x4A}}, {}, {}, kModeDocumentOpen | 1 << 4},
      {"ReturnNeedsCashInTheDrawer",
       {{Open(2), 0}, {Item(kReturnSale, 1000, 1000), 0}, {Close(1000), 0x46}},
       {{kReturns1, 0}},
       {},
       kModeDocumentOpen | 2 << 4},
      {"ReturnPaidFromCashIn",
       {{CashMove(0x50, 10000), 0},
        {Open(2), 0},
        {Item(kReturnSale, 1000, 1000), 0},
        {Close(1000), 0}},
       {{kReturns1, 1000}, {cash::kCashInDrawer, 9000}, {cash::kShiftCashIn, 10000}},
       {{counter::kShiftReceipts + 2, 1}, {counter::kShiftCashIns, 1}},
       kModeShiftOpen},
      {"DiscountChargeAndPercentOnClose",
       {{Open(0), 0},
        {Item(kSale, 1000, 10000, 2), 0},
        {Amount(kDiscount, 1000), 0},
        {Amount(kCharge, 500), 0},
        {Close(8550, 0, 0, 0, 1000), 0}},
       {{kSales2, 10000},
        {cash::kShiftDiscounts, 1000 + 950},
        {cash::kShiftCharges, 500},
        {cash::kCashInDrawer, 8550}},
       {},
       kModeShiftOpen},
      {"StornoOfDiscountAndChargeTakesThemBack",
       {{Open(0), 0},
        {Item(kSale, 1000, 10000), 0},
        {Amount(kDiscount, 1000), 0},
        {Amount(kCharge, 500), 0},
        {Amount(kStornoDiscount, 1001), 0x8D},
        {Amount(kStornoCharge, 501), 0x8C},
        {Amount(kStornoDiscount, 400), 0},
        {Amount(kStornoCharge, 500), 0},
        {Close(9400), 0}},
       {{cash::kShiftDiscounts, 600}, {cash::kShiftCharges, 0}, {cash::kCashInDrawer, 9400}},
       {},
       kModeShiftOpen},
      {"StornoTakesBackPartOfADepartment",
       {{Open(0), 0},
        {Item(kSale, 2000, 1000), 0},
        {Item(kStorno, 1000, 1000), 0},
        {Item(kStorno, 2000, 1000), 0x2D},
        {Close(1000), 0}},
       {{kSales1, 1000}},
       {},
       kModeShiftOpen},
      {"PaymentsMustCoverTheReceipt",
       {{Open(0), 0},
        {Item(kSale, 1000, 1000), 0},
        {Close(500), 0x45},
        {Close(0, 2000), 0x4D},
        {Close(0, 400, 300, 300), 0}},
       {{cash::kCashInDrawer, 0}, {cash::kShiftPayments + 1, 400}, {cash::kShiftPayments + 3, 300}},
       {},
       kModeShiftOpen},
      {"RefusedRegistrations",
       {{Open(0), 0},
        {Item(kSale, 1000, 100, 17), 0x63},
        {Item(kSale, 0, 100), 0x33},
        {Item(kSale, 9'999'999'999, 9'999'999'999), 0x48},
        {Amount(kDiscount, 1), 0x5A}},
       {},
       {},
       kModeDocumentOpen},
      {"ZReportClosesTheShift",
       {{Open(0), 0}, {Item(kSale, 1000, 700), 0}, {Close(700), 0}, {Simple(0x41), 0}},
       {{kSales1, 0}, {cash::kCashInDrawer, 700}},
       {{counter::kShiftReceipts, 0}, {counter::kClosedShifts, 1}, {counter::kDocumentNumber, 2}},
       kModeShiftClosed},
      {"ZReportNeedsAnOpenShiftAndNoReceipt",
       {{Simple(0x41), 0x3D}, {Open(0), 0}, {Simple(0x41), 0x4A}, {Simple(0x40), 0x4A}},
       {},
       {{counter::kClosedShifts, 0}},
       kModeDocumentOpen},
      {"CashOutLimitedByTheDrawer",
       {{CashMove(0x50, 500), 0}, {CashMove(0x51, 501), 0x46}, {CashMove(0x51, 500), 0}},
       {{cash::kCashInDrawer, 0}, {cash::kShiftCashOut, 500}},
       {{counter::kShiftCashOuts, 1}},
       kModeShiftOpen},
  };
}

// Lets gtest print a failing parameter as its case name instead of the struct's raw bytes.
void PrintTo(const TReceiptCase& c, std::ostream* out) { *out << c.name; }

class ReceiptTest : public ::testing::TestWithParam<TReceiptCase> {};

// ASSERT_GE ends the case before answer[1] is read from a short answer; the EXPECTs let later
// steps still run after a wrong result, so one bad step can show several failures.
TEST_P(ReceiptTest, ResultsRegistersAndMode) {
  const TReceiptCase& c = GetParam();
  TPrinter printer({.lineTimeMs = 0});
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const std::string answer = printer.Execute(c.steps[i].command);
    ASSERT_GE(answer.size(), 2u);
    EXPECT_EQ(answer[0], c.steps[i].command[0]) << "step " << i;
    EXPECT_EQ(static_cast<uint8_t>(answer[1]), c.steps[i].result) << "step " << i;
  }
  for (const auto& [number, value] : c.cash) {
    EXPECT_EQ(printer.State().registers.cash[number], value) << "cash register " << number;
  }
  for (const auto& [number, value] : c.counters) {
    EXPECT_EQ(printer.State().registers.counters[number], value) << "operating register " << number;
  }
  EXPECT_EQ(printer.State().Mode(), c.mode);
}

// The name generator makes each case name the test's suffix; gtest needs these unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Receipts, ReceiptTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One item paid with 20.00 in cash, on the forty-column model whose tape lines are compared below.
TEST(ReceiptAnswerTest, CloseAnswersTheChangeAndSubtotalTheSum) {
  TPrinter printer({.model = kFortyColumnModel, .lineTimeMs = 0});
  printer.Execute(Open(0));
  // Quantity is in thousandths and price in hundredths, so 1500 and 1000 print as 1.500 X 10.00
  // and sum to 15.00.
  printer.Execute(Item(kSale, 1500, 1000, 1, "Хлеб"));
  const std::string subtotal = printer.Execute(Simple(0x89));
  // Answers here are code, result and six more bytes; substr(3) skips the byte that close[2] shows
  // is the operator, leaving a five-byte amount, low byte first.
  ASSERT_EQ(subtotal.size(), 2u + 6u);
  EXPECT_EQ(subtotal.substr(3), std::string("\xDC\x05\0\0\0", 5));  // 15.00
  const std::string close = printer.Execute(Close(2000));
  ASSERT_EQ(close.size(), 2u + 6u);
  EXPECT_EQ(close[2], static_cast<char>(kAdmin));
  EXPECT_EQ(close.substr(3), std::string("\xF4\x01\0\0\0", 5));  // change 5.00

  const auto& tape = printer.Tape();
  const std::vector<std::string> expected = {
      "Хлеб",
      "1.500 X 10.00                     =15.00",
      "ИТОГ                              =15.00",
      "НАЛИЧНЫМИ                         =20.00",
      "СДАЧА                              =5.00",
  };
  // Lines printed before the item name are skipped by searching for it; the five lines after must
  // match exactly, so the 40-column layout with right-aligned sums is part of the check.
  auto first = std::find(tape.begin(), tape.end(), "Хлеб");
  ASSERT_NE(first, tape.end());
  EXPECT_EQ(std::vector<std::string>(first, first + 5), expected);
}

}  // namespace
