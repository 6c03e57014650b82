/*
 * Exercises the device's exchange, status reading and print waiting against a replay connection,
 * plus one run over a pseudo-terminal with a scripted printer. Execute frames the request, checks
 * the answer's length and echoed code and splits off the result; ExecuteChecked, Check and the
 * stream calls turn that result into exceptions or stream data. Status reads pick the short or
 * long command from the options. The print waits poll status and sleep on a manual clock, so
 * elapsed time is read from SleptMs; they end when the mode or submode allows, a time limit passes
 * or a stop token fires. Each test queues answers in the exact order the device asks for them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stop_token>

#include "common/clock.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/protocol/bin_stream.h"
#include "fiscal/protocol/printer_frame.h"
#include "replay_connection.h"
#include "support/scripted_printer.h"

namespace {

using namespace fiscal::device;
using namespace fiscal::protocol;
using testing_support::Bytes;
using testing_support::TReplayConnection;

// Short status answer data: echoed code, result, operator, flags word, mode, submode.
std::string ShortStatus(uint8_t mode, uint8_t submode) {
  return std::string{
      0x10, 0x00, 0x1E, 0x00, 0x00, static_cast<char>(mode), static_cast<char>(submode)};
}

// Code, result and 46 data bytes, all zero except the mode at data offset 13 and the submode at
// 14.
std::string LongStatus(uint8_t mode, uint8_t submode) {
  std::string data(2 + 46, '\0');
  data[0] = 0x11;
  data[2 + 13] = static_cast<char>(mode);
  data[2 + 14] = static_cast<char>(submode);
  return data;
}

// A device on a replayed link whose print wait polls the short status on a manual clock.
class DeviceCoreTest : public ::testing::Test {
 protected:
  // statusCommand 1 selects the short status, so the fixture's device polls with 0x10.
  TDeviceOptions Options(int statusCommand = 1) {
    TDeviceOptions options;
    options.statusCommand = statusCommand;
    options.clock = &clock_;
    return options;
  }
  common::TManualClock clock_;
  std::shared_ptr<TReplayConnection> link_ = std::make_shared<TReplayConnection>();
  // Declared after link_ and clock_, which it uses during member initialization.
  TFiscalPrinterDevice device_{link_, Options()};
};

TEST_F(DeviceCoreTest, ExecuteFramesTheDataAndSplitsTheAnswer) {
  link_->Answer(Bytes("11 00 AA BB"));
  std::string answer;
  EXPECT_EQ(device_.Execute(Bytes("11 1E 00 00 00"), answer), 0);
  EXPECT_EQ(answer, Bytes("AA BB"));
  EXPECT_EQ(link_->frames.at(0), TPrinterFrame::Encode(Bytes("11 1E 00 00 00")));
  // The exchange is given 10000 as its timeout.
  EXPECT_EQ(link_->timeouts.at(0), 10000);
}

TEST_F(DeviceCoreTest, MalformedAnswers) {
  const struct {
    std::string frame;
    const char* error;  // nullptr: accepted with result code 0
  } cases[] = {
      {Bytes("02 00 00"), "Invalid answer length"},
      {Bytes("02"), "Invalid answer length"},
      {TPrinterFrame::Encode(Bytes("12 00")), "Invalid answer code"},
      {TPrinterFrame::Encode(Bytes("11")), nullptr},
  };
  for (const auto& c : cases) {
    // Frames are queued raw here so that the first two can be cut short.
    link_->answers.push_back(c.frame);
    // "stale" shows that an accepted answer overwrites the output even when its data is empty.
    std::string answer = "stale";
    try {
      EXPECT_EQ(device_.Execute(Bytes("11 00 00 00 00"), answer), 0);
      EXPECT_EQ(c.error, nullptr);
      EXPECT_EQ(answer, "");
    } catch (const ECommunicationError& e) {
      ASSERT_NE(c.error, nullptr);
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

TEST_F(DeviceCoreTest, NonZeroResultRaisesItsText) {
  link_->Answer(Bytes("80 4F"));
  try {
    device_.ExecuteChecked(Bytes("80"));
    FAIL();
  } catch (const EFiscalPrinterException& e) {
    EXPECT_STREQ(e.what(), "Invalid password");
  }
  EXPECT_NO_THROW(device_.Check(0));
  EXPECT_THROW(device_.Check(0xE5), EFiscalPrinterException);
}

TEST_F(DeviceCoreTest, StreamsGetTheAnswerBack) {
  link_->Answer(Bytes("FC 00 01 02"));
  TBinStream stream(Bytes("FC"));
  EXPECT_EQ(device_.ExecuteStream(stream), 0);
  EXPECT_EQ(stream.ReadRest(), Bytes("01 02"));
  link_->Answer(Bytes("FC 37"));
  stream.SetData(Bytes("FC"));
  // The with-code call leaves the result byte 37 in the stream; the plain one leaves only the data
  // after it.
  EXPECT_EQ(device_.ExecuteStreamWithCode(stream), 0x37);
  EXPECT_EQ(stream.ReadRest(), Bytes("37"));
}

TEST_F(DeviceCoreTest, OnCommandRepeatsWhileItAsks) {
  int calls = 0;
  device_.SetOnCommand(
      [&](TFiscalPrinterDevice&, TCommandRec& record) { record.Repeat = ++calls < 3; });
  for (int i = 0; i < 3; ++i) link_->Answer(Bytes("10 00"));
  std::string answer;
  device_.Execute(Bytes("10"), answer);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(link_->frames.size(), 3u);
}

TEST_F(DeviceCoreTest, StatusChoiceFollowsTheOptions) {
  const struct {
    int statusCommand;
    char code;  // of the request sent
  } cases[] = {{0, 0x11} /* no model detected: long */, {1, 0x10}, {2, 0x11}, {7, 0x11}};
  // Among these cases only 1 picks the short status; 0, 2 and 7 send the long one.
  for (const auto& c : cases) {
    TFiscalPrinterDevice device(link_, Options(c.statusCommand));
    device.SetPassword(30);
    link_->Answer(c.code == 0x10 ? ShortStatus(6, 0) : LongStatus(6, 0));
    EXPECT_EQ(device.ReadStatus().Mode, 6) << c.statusCommand;
    // The password 30 follows the code as four bytes, low byte first.
    EXPECT_EQ(link_->Requests().back(), std::string(1, c.code) + Bytes("1E 00 00 00"));
  }
  // Two devices of one process, each with its own setting.
  TFiscalPrinterDevice longOne(link_, Options(2));
  // Both devices draw from the same answer queue in call order, so the long answer has to be
  // queued first, for longOne.
  link_->Answer(LongStatus(4, 0));
  link_->Answer(ShortStatus(2, 0));
  EXPECT_EQ(longOne.ReadStatus().Mode, 4);
  EXPECT_EQ(device_.ReadStatus().Mode, 2);
}

TEST_F(DeviceCoreTest, StatusFlagsAreExpanded) {
  // After operator 5, bytes 04 80 form the flags word 8004h, low byte first.
  link_->Answer(std::string{0x10, 0x00, 0x05, 0x04, static_cast<char>(0x80), 0x02, 0x00});
  const TPrinterStatus status = device_.ReadShortStatus();
  EXPECT_EQ(status.OperatorNumber, 5);
  // Word 8004h: bit 2 set (plain), bit 15 set (plain), bits 0 and 1 clear (inverted: true).
  EXPECT_TRUE(status.Flags[0]);
  EXPECT_TRUE(status.Flags[1]);
  EXPECT_TRUE(status.Flags[2]);
  EXPECT_FALSE(status.Flags[3]);
  // Bit 5 is clear in 8004h yet Flags[5] is true, so bit 5 is read inverted too; bit 3, also
  // clear, reads false.
  EXPECT_TRUE(status.Flags[5]);
  EXPECT_TRUE(status.Flags[15]);
}

TEST_F(DeviceCoreTest, WaitForPrintingBySubmode) {
  // Printing twice, then awaiting continue, then ready.
  link_->Answer(ShortStatus(2, 4));
  link_->Answer(ShortStatus(2, 5));
  link_->Answer(ShortStatus(2, 3));
  link_->Answer(Bytes("B0 00"));
  link_->Answer(ShortStatus(2, 0));
  // Two sleeps of 100 ms in all; submode 3 makes the device send B0 before it polls again, and
  // submode 0 ends the wait.
  EXPECT_EQ(device_.WaitForPrinting().Submode, 0);
  EXPECT_EQ(clock_.SleptMs(), 200);
  // Byte 2 of the fourth frame holds its command code.
  EXPECT_EQ(link_->frames.at(3)[2], static_cast<char>(0xB0));

  link_->Answer(ShortStatus(2, 6));
  // Submode 6 ends the wait at once, with no further polls.
  EXPECT_EQ(device_.WaitForPrinting().Submode, 6);

  // Submodes 1 and 2 raise the same runtime_error text instead of waiting.
  for (uint8_t submode : {1, 2}) {
    link_->Answer(ShortStatus(2, submode));
    try {
      device_.WaitForPrinting();
      FAIL();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Нет бумаги");
    }
  }
}

TEST_F(DeviceCoreTest, WaitForPrintEndWaitsOutLongReports) {
  link_->Answer(ShortStatus(12, 0));
  link_->Answer(ShortStatus(11, 0));
  link_->Answer(ShortStatus(4, 0));
  // Modes 12 and 11 keep the wait going; mode 4 ends it after three polls and two sleeps.
  EXPECT_EQ(device_.WaitForPrintEnd().Mode, 4);
  EXPECT_EQ(clock_.SleptMs(), 200);
  EXPECT_EQ(link_->frames.size(), 3u);
}

TEST_F(DeviceCoreTest, PrintWaitGivesUpPastItsLimit) {
  const struct {
    const char* name;
    int64_t limitMs;
    std::string status;  // answered for ever
    bool untilPrintEnd;
    size_t polls;  // one every 100 ms until the limit
    const char* message;
  } cases[] = {
      {"printing", 1000, ShortStatus(2, 4), false, 10, "Печать не завершилась за 1 с"},
      {"long report", 1000, ShortStatus(12, 0), true, 10, "Печать не завершилась за 1 с"},
      {"part of a second", 250, ShortStatus(2, 5), true, 3, "Печать не завершилась за 250 мс"},
  };
  // Each case builds its own device with the limit and clears the shared link; twenty queued
  // answers outlast every poll before the limit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDeviceOptions options = Options();
    options.printWaitTimeoutMs = c.limitMs;
    TFiscalPrinterDevice device(link_, options);
    link_->frames.clear();
    link_->answers.clear();
    for (int i = 0; i < 20; ++i) link_->Answer(c.status);
    try {
      c.untilPrintEnd ? device.WaitForPrintEnd() : device.WaitForPrinting();
      ADD_FAILURE() << "the wait should have given up";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // Polls at 0, 100 and 200 ms fit a 250 ms limit, so that case sends three frames; the message
    // shows whole seconds in seconds and anything else in milliseconds.
    EXPECT_EQ(link_->frames.size(), c.polls);
  }
}

TEST_F(DeviceCoreTest, StopRequestEndsThePrintWaitWithinOnePoll) {
  std::stop_source stop;
  TDeviceOptions options = Options();
  options.stop = stop.get_token();
  TFiscalPrinterDevice device(link_, options);
  for (int i = 0; i < 10; ++i) link_->Answer(ShortStatus(12, 4));
  // The stop comes while the third poll is under way.
  device.SetOnCommand([&](TFiscalPrinterDevice&, TCommandRec&) {
    // The hook runs during each exchange, so the stop is requested while the third poll is under
    // way.
    if (link_->frames.size() == 3) stop.request_stop();
  });
  try {
    device.WaitForPrintEnd();
    FAIL() << "the wait should have stopped";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Ожидание печати прервано: сервер останавливается");
  }
  // The stop is seen before a fourth poll is sent.
  EXPECT_EQ(link_->frames.size(), 3u);
}

TEST_F(DeviceCoreTest, LongStatusTextFields) {
  std::string data = LongStatus(2, 0);
  auto put = [&](size_t at, const std::string& bytes) {
    data.replace(2 + at, bytes.size(), bytes);
  };
  // The serial sits at data offset 30 as four bytes, low byte first: 07 5B CD 15 reads as
  // 123456789.
  put(30, Bytes("15 CD 5B 07"));
  // An all-FF field shows as question marks, one per digit: 12 for the fiscal ID here, 8 for the
  // serial below.
  put(40, Bytes("FF FF FF FF FF FF"));
  link_->Answer(data);
  auto status = device_.GetLongStatus();
  EXPECT_EQ(status.SerialNumber, "123456789");
  EXPECT_EQ(status.FiscalID, "????????????");
  put(30, Bytes("FF FF FF FF"));
  // The fiscal ID is read low byte first and padded with zeros to 12 digits.
  put(40, Bytes("01 00 00 00 00 00"));
  link_->Answer(data);
  status = device_.GetLongStatus();
  EXPECT_EQ(status.SerialNumber, "????????");
  EXPECT_EQ(status.FiscalID, "000000000001");
}

// A real pseudo-terminal, so the link's own handshake bytes go over the line alongside the frames.
TEST(DeviceOverTheLine, StatusThroughARealPseudoTerminal) {
  testing_support::TScriptedPrinter printer;
  fiscal::link::TSerialPort port(46, printer.Path());
  auto link = std::make_shared<fiscal::link::TLocalConnection>(port);
  link->Connect(115200, 500);
  TDeviceOptions options;
  options.statusCommand = 1;
  TFiscalPrinterDevice device(link, options);
  device.SetPassword(30);
  const std::string request = TPrinterFrame::Encode(Bytes("10 1E 00 00 00"));
  const std::string answer = TPrinterFrame::Encode(ShortStatus(4, 0));
  // Each pair is what the printer expects next and its reply: the one-byte 05 gets 15, the request
  // frame gets 06 followed by the answer frame, and the host's last 06 gets no reply.
  printer.Run({{Bytes("05"), Bytes("15")}, {request, Bytes("06") + answer}, {Bytes("06"), ""}});
  EXPECT_EQ(device.ReadStatus().Mode, 4);
  // Equality shows the host wrote exactly the scripted bytes, in order.
  EXPECT_EQ(printer.Received(), printer.Expected());
}

}  // namespace
