/*
 * Tests the timer each port runs once locked or opened. It releases a lock after a whole
 * close-timeout period without exchanges, and it cancels an open receipt on the printer when that
 * is enabled. The fixture's manual clock is moved by Advance, and the following executor Sync runs
 * whatever fell due on the test thread, so timing is exact to the millisecond. Cases cover the
 * period being restarted by any client's exchange, settings that keep the timer from running, a
 * lock kept after its owner closed the port, and the printer mode that decides whether a receipt
 * is cancelled.
 */
#include <gtest/gtest.h>

#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "frserver/core/timers.h"
#include "support/scripted_printer.h"
#include "tovik_fixture.h"

namespace {

using fiscal::protocol::TPrinterFrame;
using frserver_testing::StatusRequestText;
using testing_support::Bytes;
using testing_support::TScriptedPrinter;

// Passed to SetSettings as the close time-out in milliseconds.
constexpr int32_t kPeriodMs = 5000;
// 30 is 1Eh, the password byte seen in the frames.
constexpr int32_t kPassword = 30;

class LockTimerTest : public ::testing::Test, public frserver_testing::TTovikFixture {
 protected:
  // Moves the clock on and lets the main executor run what fell due.
  void Advance(int64_t ms) {
    clock_.Advance(ms);
    core_.Executor().Sync();
  }
  bool Locked(int port = kCom) { return Port(port).LockState().locked; }
};

TEST_F(LockTimerTest, ALockLeftInSilenceGoesAfterAFullPeriodThatEachExchangeStartsAnew) {
  // Arguments are auto port close, auto receipt cancel and the period.
  SetSettings(true, false, kPeriodMs);
  auto owner = NewClient();
  auto other = NewClient();
  ASSERT_EQ(owner->OpenPort(kCom, 115200, 100), 0);
  ASSERT_EQ(owner->LockPort(kCom), 0);
  ASSERT_EQ(other->OpenPort(kCom, 115200, 100), 0);
  // Runs the work queued by the calls above before the clock moves, so the timer is armed from
  // time 0.
  core_.Executor().Sync();
  Advance(kPeriodMs - 1);
  ASSERT_TRUE(Locked());
  // An exchange of a client that does not hold the lock postpones its release as well.
  int32_t code = 0;
  // Sent at 4999 ms, this exchange restarts the period. The lock then survives 4999 ms more and
  // goes on the next millisecond, 5000 ms after the exchange.
  other->SendData(1000, StatusRequestText(), code);
  ASSERT_EQ(code, 0);
  core_.Executor().Sync();
  Advance(kPeriodMs - 1);
  EXPECT_TRUE(Locked());
  Advance(1);
  EXPECT_FALSE(Locked());
}

struct TStoppedCase {
  const char* name;
  bool autoPortClose;
  int32_t closeTimeoutMs;
};

class StoppedTimerTest : public LockTimerTest,
                         public ::testing::WithParamInterface<TStoppedCase> {};

TEST_P(StoppedTimerTest, NoTimerRunsAndNothingIsReleased) {
  // Auto close off, or a period of 0, each keep the timer from running.
  SetSettings(GetParam().autoPortClose, true, GetParam().closeTimeoutMs);
  auto client = NewClient();
  ASSERT_EQ(client->OpenPort(kCom, 115200, 100), 0);
  ASSERT_EQ(client->LockPort(kCom), 0);
  ASSERT_EQ(client->OpenCheck(kCom, kPassword), 0);
  core_.Executor().Sync();
  EXPECT_FALSE(Port().Timer().Running());
  // 100 minutes, 6,000,000 ms, far beyond any period.
  Advance(100LL * 60 * 1000);
  EXPECT_TRUE(Locked());
  EXPECT_TRUE(Port().ReceiptOpen());
}

INSTANTIATE_TEST_SUITE_P(Tovik, StoppedTimerTest,
                         ::testing::Values(TStoppedCase{"AutoPortCloseOff", false, kPeriodMs},
                                           TStoppedCase{"PeriodZero", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockTimerTest, APortClosedByItsOwnerKeepsTheLockUntilAnotherClientsExchange) {
  SetSettings(true, false, kPeriodMs);
  auto owner = NewClient();
  auto other = NewClient();
  ASSERT_EQ(owner->OpenPort(kCom, 115200, 100), 0);
  ASSERT_EQ(owner->LockPort(kCom), 0);
  // After the owner's close, three whole periods pass with the lock kept. Only an exchange by
  // another client starts the timer again, and one period after it the lock goes.
  owner->ClosePort();
  core_.Executor().Sync();
  Advance(3 * kPeriodMs);
  ASSERT_TRUE(Locked());
  int32_t code = 0;
  ASSERT_EQ(other->OpenPort(kCom, 115200, 100), 0);
  other->SendData(1000, StatusRequestText(), code);
  core_.Executor().Sync();
  Advance(kPeriodMs);
  EXPECT_FALSE(Locked());
}

// The answer to the long status request with the printer in the given mode.
std::string LongStatusAnswer(int mode) {
  // Two header bytes (command 11h, error 0) and a 46-byte body. The mode sits 13 bytes into the
  // body, and byte 2 is set to kPassword.
  std::string data(2 + 46, '\0');
  data[0] = 0x11;
  data[2] = kPassword;
  data[2 + 13] = static_cast<char>(mode);
  return TPrinterFrame::Encode(data);
}

std::string Request(char command) {
  return TPrinterFrame::Encode(command + fiscal::protocol::IntToBin(kPassword, 4));
}

struct TCancelCase {
  const char* name;
  int mode;
  bool cancelled;
};

class ReceiptCancelTest : public LockTimerTest,
                          public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(ReceiptCancelTest, TheTimerCancelsAReceiptOnlyWhenADocumentIsOpen) {
  const TCancelCase& c = GetParam();
  const std::string enq = Bytes("05"), ack = Bytes("06"), nak = Bytes("15");
  // The timer first asks for the long status. Only when the mode shows an open document does a
  // second exchange follow, with command 88h answered by 88 00 1E; otherwise the script ends after
  // the first.
  std::vector<TScriptedPrinter::TStep> steps = {
      {enq, nak}, {Request(0x11), ack + LongStatusAnswer(c.mode)}, {ack, ""}};
  if (c.cancelled) {
    const std::string cancelAnswer = TPrinterFrame::Encode(std::string("\x88\x00\x1E", 3));
    steps.insert(steps.end(),
                 {{enq, nak}, {Request(static_cast<char>(0x88)), ack + cancelAnswer}, {ack, ""}});
  }
  TScriptedPrinter printer;
  // Port 7 uses the scripted printer so the exact requests the timer sends can be checked.
  core_.PortMap().SetDevice(7, printer.Path());
  SetSettings(true, true, kPeriodMs);
  auto client = NewClient();
  ASSERT_EQ(client->OpenPort(7, 9600, 300), 0);
  ASSERT_EQ(client->OpenCheck(7, kPassword), 0);
  ASSERT_EQ(client->LockPort(7), 0);
  printer.Run(steps);
  core_.Executor().Sync();
  Advance(kPeriodMs);
  EXPECT_EQ(printer.Received(), printer.Expected());
  // Mode 04h leaves the receipt marked open even though the lock is released. 08h and 38h both
  // have 8 in the low nibble and are cancelled.
  EXPECT_EQ(Port(7).ReceiptOpen(), !c.cancelled);
  EXPECT_FALSE(Locked(7));
}

INSTANTIATE_TEST_SUITE_P(Tovik, ReceiptCancelTest,
                         ::testing::Values(TCancelCase{"ShiftClosedMode4", 0x04, false},
                                           TCancelCase{"DocumentOpenMode8", 0x08, true},
                                           TCancelCase{"Mode8WithSubmode", 0x38, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockTimerTest, ASilentClientsOpenReceiptIsCancelledOnThePrinter) {
  SetSettings(true, true, kPeriodMs);
  auto client = NewClient();
  ASSERT_EQ(client->OpenPort(kCom, 115200, 100), 0);
  int32_t code = 0;
  // Command 8Dh with the password and a zero byte, sent raw, opens a document on the emulator.
  // Characters 4 to 7 of the hex answer, after STX and length, are "8d00": command 8Dh, error 0.
  const std::string answer = client->SendData(
      1000, frserver_testing::FrameText("\x8D" + fiscal::protocol::IntToBin(kPassword, 4) + '\0'),
      code);
  ASSERT_EQ(answer.substr(4, 4), "8d00");
  ASSERT_EQ(printer_.Mode() & 0x0F, 8);
  // Their result codes are not checked; only the lock and receipt state after one period matter.
  client->OpenCheck(kCom, kPassword);
  client->LockPort(kCom);
  core_.Executor().Sync();
  Advance(kPeriodMs);
  EXPECT_NE(printer_.Mode() & 0x0F, 8);
  EXPECT_FALSE(Port().ReceiptOpen());
  EXPECT_FALSE(Locked());
}

}  // namespace
