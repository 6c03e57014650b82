// The printer's clock and its fiscal memory as a user meets them: a new date waits for its
// confirmation, every Z report leaves a shift record that the readings and reports give back.
#include <gtest/gtest.h>

#include "command_bytes.h"
#include "common/clock.h"
#include "emulator/printer.h"
#include "fiscal/device/long_printer_status.h"
#include "fiscal/protocol/byte_utils.h"

namespace {

using namespace emulator;
using namespace emulator_test;
using fiscal::protocol::BinToInt;

uint8_t Result(const std::string& answer) { return static_cast<uint8_t>(answer.at(1)); }

// Turns a three-byte date or time field of the decoded long status into a string, so it compares
// directly with Date().
std::string Bytes(const std::array<uint8_t, 3>& field) { return {field.begin(), field.end()}; }

// Encodes a date as three bytes: day, month, year minus 2000. Date(7, 12, 2026) gives 7, 12, 26.
std::string Date(int day, int month, int year) {
  return std::string{static_cast<char>(day), static_cast<char>(month),
                     static_cast<char>(year - 2000)};
}

// The printer runs on a manual clock that starts at 07.12.2026 23:59, so time moves only through
// clock_.Advance.
class FiscalMemoryTest : public ::testing::Test {
 protected:
  std::string Run(const std::string& command) { return printer_.Execute(command); }
  fiscal::device::TLongPrinterStatus LongStatus() {
    // 0x11 is the long status; substr(2) drops the echoed code and the result before decoding.
    return fiscal::device::DecodeLongStatus(Run(Simple(0x11)).substr(2));
  }
  // One exactly paid sale, then Simple(0x41), which leaves a shift record. A failed ASSERT returns
  // only from this helper, so the calling test goes on running.
  void SellAndCloseTheShift(int64_t price) {
    ASSERT_EQ(Result(Run(Open(0))), 0);
    ASSERT_EQ(Result(Run(Item(0x80, 1000, price))), 0);
    ASSERT_EQ(Result(Run(Close(price))), 0);
    ASSERT_EQ(Result(Run(Simple(0x41))), 0);
  }

  // clock_ is declared before printer_ so that it already exists when printer_ is built with its
  // address.
  common::TManualClock clock_{{2026, 12, 7, 23, 59, 0, 0}};
  TPrinter printer_{{.model = kFortyColumnModel, .lineTimeMs = 0, .clock = &clock_}};
};

TEST_F(FiscalMemoryTest, ANewDateCountsOnceConfirmedAndTheClockRunsOn) {
  ASSERT_EQ(Result(Run(TCommand(0x22, kAdmin).Raw(Date(1, 3, 2027)))), 0);
  EXPECT_EQ(printer_.State().Mode(), kModeAwaitingDate);
  EXPECT_EQ(Bytes(LongStatus().Date), Date(7, 12, 2026)) << "not before its confirmation";
  // While the new date awaits confirmation, printing is refused with 0xC0.
  EXPECT_EQ(Result(Run(TCommand(0x17, kAdmin).Byte(2).Text("x"))), 0xC0);
  // Confirming a date other than the one set is refused with 0x7C.
  EXPECT_EQ(Result(Run(TCommand(0x23, kAdmin).Raw(Date(2, 3, 2027)))), 0x7C);

  ASSERT_EQ(Result(Run(TCommand(0x23, kAdmin).Raw(Date(1, 3, 2027)))), 0);
  ASSERT_EQ(Result(Run(TCommand(0x21, kAdmin).Byte(9).Byte(15).Byte(0))), 0);
  EXPECT_EQ(printer_.State().Mode(), kModeShiftClosed);
  // 15 h 30 s after 09:15:00 is 00:15:30 the next day, so the date rolls from 1 to 2 March.
  clock_.Advance(15 * 60 * 60 * 1000 + 30 * 1000);  // on to the next day
  const auto status = LongStatus();
  EXPECT_EQ(Bytes(status.Date), Date(2, 3, 2027));
  EXPECT_EQ(Bytes(status.Time), std::string("\x00\x0F\x1E", 3));  // 00:15:30
}

TEST_F(FiscalMemoryTest, ZReportsAreReadBackFromTheFiscalMemory) {
  SellAndCloseTheShift(1000);
  // A full day on from 07.12 23:59, so the second shift's record is dated 08.12.2026.
  clock_.Advance(24 * 60 * 60 * 1000);
  SellAndCloseTheShift(2500);

  // The 29-byte answer holds the sales of all shifts as 8 bytes from offset 4: 1000 + 2500 = 3500.
  const std::string totals = Run(TCommand(0x62, kAdmin).Byte(0));
  ASSERT_EQ(totals.size(), 2u + 27u);
  EXPECT_EQ(BinToInt(totals, 4, 8), 3500);  // sales of both shifts
  const std::string range = Run(Simple(0x64));
  // The first and last record dates, then the first and last shift numbers, 1 and 2, as two-byte
  // little-endian values.
  EXPECT_EQ(range.substr(2), Date(7, 12, 2026) + Date(8, 12, 2026) + std::string("\1\0\2\0", 4));
  EXPECT_EQ(Run(Simple(0x63)).substr(2), "\x1E\x01" + Date(8, 12, 2026));  // a shift record
  const auto status = LongStatus();
  EXPECT_EQ(status.DayNumber, 2);
  EXPECT_EQ(status.FMFreeRecords, 2098);

  const size_t before = printer_.Tape().size();
  // Asks for 08.12..31.12. The answer gives the dates and shift numbers actually covered, and only
  // shift 2 falls in that range.
  const std::string report =
      Run(TCommand(0x66, kAdmin).Byte(1).Raw(Date(8, 12, 2026) + Date(31, 12, 2026)));
  ASSERT_EQ(Result(report), 0);
  EXPECT_EQ(report.substr(2), Date(8, 12, 2026) + Date(8, 12, 2026) + std::string("\2\0\2\0", 4));
  const std::vector<std::string> tape(printer_.Tape().begin() + before, printer_.Tape().end());
  EXPECT_NE(std::find(tape.begin(), tape.end(), "СМЕНА 2" + std::string(25, ' ') + "08.12.26"),
            tape.end());
  // "ПРОДАЖИ" (7 characters) + 27 spaces + "=25.00" (6 characters) fill 40 columns.
  EXPECT_EQ(std::count(tape.begin(), tape.end(), "ПРОДАЖИ" + std::string(27, ' ') + "=25.00"), 2)
      << "the shift and the total";
  // No shifts numbered 3 to 9 exist, so the report is refused with 0x19.
  EXPECT_EQ(Result(Run(TCommand(0x67, kAdmin).Byte(0).Int(2, 3).Int(2, 9))), 0x19);
  EXPECT_EQ(Result(Run(TCommand(0x22, kAdmin).Raw(Date(7, 12, 2026)))), 0x13)
      << "a date before the last record";
}

TEST_F(FiscalMemoryTest, FiscalizationNeedsASerialNumberAndAClosedShift) {
  // The three four-byte fields come back later: 777 as the fiscal ID, and 30 and 555 in the 0x69
  // answer at offsets 3 and 7.
  const std::string fiscalize = TCommand(0x65, kAdmin).Int(4, 30).Int(4, 555).Int(4, 777);
  ASSERT_EQ(Result(Run(Simple(0x61))), 0);  // a new fiscal memory: no serial number
  EXPECT_EQ(LongStatus().SerialNumber, "????????");
  // Without a serial number, fiscalization is refused with 0x1B.
  EXPECT_EQ(Result(Run(fiscalize)), 0x1B);
  // The serial number is written with password 0; RefusalCases shows that a second write is
  // refused with 0x12.
  ASSERT_EQ(Result(Run(TCommand(0x60, 0).Int(4, 4242))), 0);
  ASSERT_EQ(Result(Run(Open(0))), 0);
  EXPECT_EQ(Result(Run(fiscalize)), 0x4A);
  ASSERT_EQ(Result(Run(Simple(0x88))), 0);
  EXPECT_EQ(Result(Run(fiscalize)), 0x73) << "the shift is still open";
  ASSERT_EQ(Result(Run(Simple(0x41))), 0);

  const std::string answer = Run(fiscalize);
  ASSERT_EQ(Result(answer), 0);
  // The answer ends with the fiscalization date, taken from the manual clock.
  EXPECT_EQ(answer.substr(2), std::string("\x01\x0F\x01\x00", 4) + Date(7, 12, 2026));
  const auto status = LongStatus();
  // The serial number is shown zero-padded to eight digits and the fiscal ID to twelve.
  EXPECT_EQ(status.SerialNumber, "00004242");
  EXPECT_EQ(status.FiscalID, "000000000777");
  EXPECT_EQ(status.RegistrationCount, 1);
  const std::string info = Run(TCommand(0x69, kAdmin).Byte(1));
  EXPECT_EQ(BinToInt(info, 3, 4), 30);
  EXPECT_EQ(BinToInt(info, 7, 5), 555);
}

}  // namespace
