// frsim on a real pseudo-terminal, driven by the host's own link and device code.
#include "emulator/frsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "command_bytes.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/protocol/printer_frame.h"
#include "platform/serial_device.h"
#include "support/log_capture.h"
#include "support/scripted_printer.h"

namespace {

using namespace emulator_test;
using emulator::TFrsim;
using emulator::TFrsimOptions;
using fiscal::device::EFiscalPrinterException;
using fiscal::device::TFiscalPrinterDevice;
using fiscal::link::ECommunicationError;
using fiscal::link::TLocalConnection;
using fiscal::link::TSerialPort;
using fiscal::protocol::TPrinterFrame;
using testing_support::Bytes;

constexpr int kPort = 57;
constexpr int kPortTimeoutMs = 300;  // room for slow sanitizer builds

// Waits (briefly, on the real clock) until the condition holds; false when it never did.
template <typename TCondition>
bool Eventually(TCondition condition) {
  for (int i = 0; i < 300; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

// A host with the suite's serial port, link and device on frsim's pseudo-terminal.
class Host {
 public:
  explicit Host(const TFrsim& sim, int baudRate = 115200, int timeoutMs = kPortTimeoutMs)
      : port_(kPort, sim.Path()) {
    link_->Connect(baudRate, timeoutMs);
    device_.SetPassword(kAdmin);
  }
  TFiscalPrinterDevice& Device() { return device_; }
  uint8_t Run(const std::string& command) {
    std::string answer;
    return static_cast<uint8_t>(device_.Execute(command, answer));
  }

 private:
  TSerialPort port_;
  std::shared_ptr<TLocalConnection> link_ = std::make_shared<TLocalConnection>(port_);
  TFiscalPrinterDevice device_{link_};
};

TFrsimOptions Fast() {
  TFrsimOptions options;
  options.lineTimeMs = 0;
  return options;
}

class CleanExchangeTest : public ::testing::TestWithParam<int> {};

TEST_P(CleanExchangeTest, StatusMetricsAndAReceipt) {
  TFrsimOptions options = Fast();
  options.baudRate = GetParam();
  options.name = "Касса 1";
  TFrsim sim(options);
  // A paced pseudo-terminal takes the host's frame at once and passes it on at the line's pace,
  // so the host's wait for the reply covers the whole frame: give it the time a 9600 line needs.
  Host host(sim, GetParam() == 0 ? 115200 : GetParam(), 300);

  const auto brief = host.Device().ReadShortStatus();
  EXPECT_EQ(brief.Mode, emulator::kModeShiftClosed);
  EXPECT_EQ(brief.OperatorNumber, kAdmin);
  EXPECT_EQ(host.Device().GetLongStatus().Mode, emulator::kModeShiftClosed);
  const std::string metrics = host.Device().ExecuteChecked(std::string(1, '\xFC'));
  EXPECT_EQ(metrics.substr(4, 1), "\x07");
  EXPECT_EQ(metrics.substr(6), common::Utf8ToWin1251("Касса 1"));

  host.Device().ExecuteChecked(Open(0));
  host.Device().ExecuteChecked(Item(0x80, 1000, 4990, 1, "Молоко"));
  host.Device().ExecuteChecked(Close(5000));
  EXPECT_EQ(sim.CashRegister(emulator::cash::kCashInDrawer), 4990);
  const auto tape = sim.Tape();
  EXPECT_NE(std::find(tape.begin(), tape.end(), "Молоко"), tape.end());
}

INSTANTIATE_TEST_SUITE_P(Baud, CleanExchangeTest, ::testing::Values(0, 9600, 115200));

TEST(SlowLineTest, LongAnswerTakesLongerThanThePortTimeOut) {
  // The long status body is 49 bytes: about 205 ms at 2400 baud, longer than the port time-out,
  // while no two bytes are further apart than a few milliseconds. The time-out leaves room for a
  // machine busy with other work.
  TFrsimOptions options = Fast();
  options.baudRate = 2400;
  TFrsim sim(options);
  Host host(sim, 2400, 190);
  EXPECT_EQ(host.Device().GetLongStatus().Mode, emulator::kModeShiftClosed);
}

struct TFaultCase {
  const char* name;
  void (*fault)(TFrsim&);
  const char* error;                    // nullptr: the exchange succeeds
  std::vector<std::string> hostWrites;  // host writes of the faulty exchange, in order
};

std::vector<TFaultCase> FaultCases() {
  const std::string enq = "-> 05", ack = "-> 06", nak = "-> 15";
  const std::string frame = "-> 02 05 13 1E 00 00 00 08";  // Beep
  return {
      {"NakTwiceThenTaken",
       [](TFrsim& s) { s.NakNextFrames(2); },
       nullptr,
       {enq, frame, frame, frame, ack}},
      {"NakThreeTimes",
       [](TFrsim& s) { s.NakNextFrames(3); },
       "Not connected",
       {enq, frame, frame, frame}},
      {"BadLrcRepairedByEnq",
       [](TFrsim& s) { s.CorruptNextAnswerLrc(); },
       nullptr,
       {enq, frame, nak, enq, ack}},
      {"SilentTwice", [](TFrsim& s) { s.SilentForEnq(2); }, nullptr, {enq, enq, enq, frame, ack}},
      {"SilentThreeTimes",
       [](TFrsim& s) { s.SilentForEnq(3); },
       "Not connected, MaxENQCount",
       {enq, enq, enq}},
      {"ShortAnswer", [](TFrsim& s) { s.CutNextAnswer(); }, "Device not connected", {enq, frame}},
  };
}

void PrintTo(const TFaultCase& c, std::ostream* out) { *out << c.name; }

class FaultTest : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(FaultTest, SeenFromTheHost) {
  const TFaultCase& c = GetParam();
  TFrsim sim(Fast());
  Host host(sim);
  testing_support::TLogCapture log;
  c.fault(sim);
  try {
    host.Device().ExecuteChecked(Simple(0x13));
    EXPECT_EQ(c.error, nullptr) << "the exchange should have failed";
  } catch (const ECommunicationError& error) {
    ASSERT_NE(c.error, nullptr) << error.what();
    EXPECT_EQ(std::string(error.what()), c.error);
  }
  std::vector<std::string> writes;
  for (const auto& line : log.Lines()) {
    if (line.rfind("[DEBUG] -> ", 0) == 0) writes.push_back(line.substr(8));
  }
  EXPECT_EQ(writes, c.hostWrites);

  // The fault is used up: the next exchange is clean, and a command is never run twice.
  host.Device().ExecuteChecked(CashMove(0x50, 100));
  EXPECT_EQ(sim.CashRegister(emulator::cash::kCashInDrawer), 100);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The line itself, byte by byte, from a plain tty on the slave side.
class LineTest : public ::testing::Test {
 protected:
  void SetUp() override { tty_.Configure(0); }
  std::string Exchange(const std::string& bytes, size_t expect) {
    tty_.Write(bytes.data(), bytes.size(), 1000);
    std::string reply(expect, '\0');
    reply.resize(tty_.Read(reply.data(), expect, 200, 500));
    return reply;
  }

  TFrsim sim_{Fast()};
  platform::TSerialDevice tty_{sim_.Path()};
};

TEST_F(LineTest, AnswerWaitsForAckAndIsRepeatedOnEnq) {
  const std::string beep = TPrinterFrame::Encode(Simple(0x13));
  const std::string answer = TPrinterFrame::Encode(std::string("\x13\x00\x1E", 3));
  EXPECT_EQ(Exchange(Bytes("05"), 1), Bytes("15"));
  EXPECT_EQ(Exchange(beep, 1 + answer.size()), Bytes("06") + answer);
  // No ACK from us: the answer is still there.
  EXPECT_EQ(Exchange(Bytes("05"), 1 + answer.size()), Bytes("06") + answer);
  EXPECT_EQ(Exchange(Bytes("15 05"), 1 + answer.size()), Bytes("06") + answer);
  EXPECT_EQ(Exchange(Bytes("06 05"), 1), Bytes("15"));
}

TEST_F(LineTest, BadFramesAreRefusedOrDropped) {
  // Wrong LRC.
  EXPECT_EQ(Exchange(Bytes("02 05 13 1E 00 00 00 09"), 1), Bytes("15"));
  // Half a frame, then silence: dropped, so the ENQ after it is an ENQ again.
  EXPECT_EQ(Exchange(Bytes("02 05 13 1E"), 1), "");
  EXPECT_EQ(Exchange(Bytes("05"), 1), Bytes("15"));
  // Noise between exchanges is ignored.
  EXPECT_EQ(Exchange(Bytes("33 00 FF 05"), 1), Bytes("15"));
  // A frame with no data still gets an answer.
  EXPECT_EQ(Exchange(Bytes("02 00 00"), 6), Bytes("06 02 02 00 37 35"));
}

TEST(PrintWaitTest, LongReportAnswers50hUntilTheHostWaitedForPrintEnd) {
  TFrsimOptions options;
  options.lineTimeMs = 15;
  TFrsim sim(options);
  Host host(sim);
  ASSERT_EQ(host.Run(CashMove(0x50, 100)), 0);
  host.Device().WaitForPrintEnd();

  ASSERT_EQ(host.Run(Simple(0x41)), 0);
  EXPECT_EQ(host.Run(TCommand(0x17, kAdmin).Byte(2).Text("после отчета")), 0x50);
  const auto status = host.Device().ReadLongStatus();
  EXPECT_EQ(status.Mode, emulator::kModeLongReport);
  EXPECT_EQ(status.Submode, emulator::kSubmodePrintingLongReport);

  const auto after = host.Device().WaitForPrintEnd();
  EXPECT_EQ(after.Mode, emulator::kModeShiftClosed);
  EXPECT_EQ(after.Submode, emulator::kSubmodeReady);
  EXPECT_EQ(host.Run(TCommand(0x17, kAdmin).Byte(2).Text("после отчета")), 0);
  host.Device().WaitForPrintEnd();
  const auto tape = sim.Tape();
  const auto closed = std::find_if(tape.begin(), tape.end(), [](const std::string& line) {
    return line.find("СМЕНА ЗАКРЫТА") != std::string::npos;
  });
  ASSERT_NE(closed, tape.end());
  EXPECT_EQ(tape.back(), "после отчета");
}

TEST(PrintWaitTest, PaperOutThenContinuePrint) {
  TFrsimOptions options;
  options.lineTimeMs = 5;
  TFrsim sim(options);
  Host host(sim);
  sim.PaperOutAfterLines(3);
  ASSERT_EQ(host.Run(Simple(0x40)), 0);
  ASSERT_TRUE(Eventually([&] { return sim.Submode() == emulator::kSubmodePaperOutPrinting; }));
  try {
    host.Device().WaitForPrinting();
    ADD_FAILURE() << "the wait should have reported the paper";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Нет бумаги");
  }
  EXPECT_EQ(sim.Tape().size(), 3u);

  sim.SetPaperOut(false);
  EXPECT_EQ(host.Device().ReadShortStatus().Submode, emulator::kSubmodeAwaitingContinue);
  // The wait sends ContinuePrint itself and polls until the report is out.
  EXPECT_EQ(host.Device().WaitForPrintEnd().Submode, emulator::kSubmodeReady);
  EXPECT_GT(sim.Tape().size(), 10u);
}

TEST(PasswordLinkTest, RefusedPasswordRaisesItsText) {
  TFrsim sim(Fast());
  Host host(sim);
  host.Device().SetPassword(31);
  try {
    host.Device().ReadShortStatus();
    ADD_FAILURE() << "password 31 should be refused";
  } catch (const EFiscalPrinterException& error) {
    EXPECT_STREQ(error.what(), "Invalid password");
  }
  host.Device().SetPassword(79);
  EXPECT_EQ(host.Device().ReadShortStatus().OperatorNumber, 30);
}

}  // namespace
