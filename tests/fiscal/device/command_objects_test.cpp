/*
 * Drives typed command objects and the device's typed operations through a replay connection that
 * records every frame sent and hands back answers queued with Answer. The tests show parameters
 * checked before anything is sent, requests written with numbers low byte first, answer fields
 * filled only when the result code is zero, and the tables converting port timeouts and baud rates
 * to codes and back. The fixture's device and the test bodies share link_, so queued answers are
 * used up in the order commands run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/port_codes.h"
#include "fiscal/device/printer_command.h"
#include "fiscal/protocol/bin_stream.h"
#include "replay_connection.h"
#include "support/scripted_printer.h"

namespace {

using namespace fiscal::device;
using namespace fiscal::protocol;
using testing_support::Bytes;
using testing_support::TReplayConnection;

class CommandObjectsTest : public ::testing::Test {
 protected:
  std::shared_ptr<TReplayConnection> link_ = std::make_shared<TReplayConnection>();
  TFiscalPrinterDevice device_{link_};
};

TEST_F(CommandObjectsTest, LongSerialIsCheckedBeforeAnythingIsSent) {
  device_.SetPassword(30);
  // Both edges of the accepted range are tried: one past kMaxSerial and minus one.
  for (const int64_t serial : {TSetLongSerialCommand::kMaxSerial + 1, int64_t{-1}}) {
    try {
      device_.SetLongSerial(serial);
      ADD_FAILURE() << serial;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid parameter value, Serial");
    }
  }
  // No frame at all shows the check runs before anything reaches the link.
  EXPECT_TRUE(link_->frames.empty());

  // Zero password whatever the device's.
  TSetLongSerialCommand command;
  command.Password = 30;
  command.Serial = 0;
  link_->Answer(Bytes("0E 00"));
  // Serial 0 is accepted, so the lower bound is inclusive.
  EXPECT_EQ(device_.ExecuteCommand(command), 0);
  EXPECT_EQ(link_->Requests().at(0), Bytes("0E 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST_F(CommandObjectsTest, PortRateOutsideThePrintersTableIsRefusedNothingSent) {
  // Sent anyway, the printer would switch its line to a speed the host does not use.
  for (const int32_t rate : {1200, 14400, 0}) {
    try {
      device_.SetPortParams(0, rate, 100);
      ADD_FAILURE() << rate;
    } catch (const std::invalid_argument& e) {
      // The message names the rejected rate.
      EXPECT_NE(std::string(e.what()).find(std::to_string(rate)), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(link_->frames.empty());
}

TEST_F(CommandObjectsTest, AnswerIsDecodedOnlyOnSuccess) {
  TCashOutCommand command;
  command.Password = 1;
  command.Amount = 0x0102030405;
  link_->Answer(Bytes("51 4F 07 08 09"));
  // With result 0x4F the bytes after it are ignored and the answer fields stay at zero.
  EXPECT_EQ(device_.ExecuteCommand(command), 0x4F);
  EXPECT_EQ(command.ResultCode, 0x4F);
  EXPECT_EQ(command.AnswerByte, 0);
  EXPECT_EQ(command.AnswerWord, 0);

  link_->Answer(Bytes("51 00 07 08 09"));
  EXPECT_EQ(device_.ExecuteCommand(command), 0);
  EXPECT_EQ(command.ResultCode, 0);
  EXPECT_EQ(command.AnswerByte, 7);
  // On success the byte after the result fills AnswerByte, and the next two, 08 09, form
  // AnswerWord low byte first.
  EXPECT_EQ(command.AnswerWord, 0x0908);
  // Code 51, password 1 in four bytes, then the amount 0x0102030405 in five bytes, low byte first.
  EXPECT_EQ(link_->Requests().at(1), Bytes("51 01 00 00 00 05 04 03 02 01"));
}

TEST_F(CommandObjectsTest, TypedOperationRaisesTheResultText) {
  // A nonzero result from a typed call arrives as an exception carrying its text, not as a return
  // value.
  link_->Answer(Bytes("50 4F"));
  try {
    device_.CashIn(100);
    FAIL();
  } catch (const EFiscalPrinterException& e) {
    EXPECT_STREQ(e.what(), "Invalid password");
  }
}

TEST_F(CommandObjectsTest, ReadTableTakesTheWholeAnswer) {
  TReadTableCommand command;
  command.Value = "stale";
  TBinStream empty;
  // An empty answer clears the old Value rather than keeping "stale".
  command.DecodeAnswer(empty);
  EXPECT_EQ(command.Value, "");
  TBinStream answer(Bytes("00 41 00 42"));
  // Zero bytes are kept, so the value is the whole rest of the stream, not a C string.
  command.DecodeAnswer(answer);
  EXPECT_EQ(command.Value, Bytes("00 41 00 42"));
}

TEST(PortCodes, TimeoutCodes) {
  const struct {
    int32_t ms;
    int code;
  } cases[] = {
      {0, 0},        {100, 100},    {150, 150},    {151, 150},   {225, 151},
      {375, 151},    {1000, 156},   {15000, 249},  {15001, 249}, {30000, 250},
      {105000, 255}, {105001, 255}, {200000, 255}, {-1, 255},
  };
  // Codes up to 150 are milliseconds; beyond that the steps are coarser, so 1000 ms becomes code
  // 156, which reads back as 1050 ms. Values past 105000, and negative ones, give 255.
  for (const auto& c : cases) EXPECT_EQ(TimeoutToCode(c.ms), c.code) << c.ms;
  EXPECT_EQ(CodeToTimeout(100), 100);
  EXPECT_EQ(CodeToTimeout(156), 1050);
  EXPECT_EQ(CodeToTimeout(249), 15000);
  EXPECT_EQ(CodeToTimeout(250), 30000);
  EXPECT_EQ(CodeToTimeout(255), 105000);
}

TEST(PortCodes, BaudCodes) {
  EXPECT_EQ(BaudRateToCode(2400), 0);
  EXPECT_EQ(BaudRateToCode(115200), 6);
  EXPECT_THROW(BaudRateToCode(1200), std::invalid_argument);
  // Code 1 and any code above 6 read as 4800.
  for (const uint8_t code : {1, 7, 200}) EXPECT_EQ(CodeToBaudRate(code), 4800);
  EXPECT_EQ(CodeToBaudRate(0), 2400);
  EXPECT_EQ(CodeToBaudRate(6), 115200);
}

}  // namespace
