#include "fiscal/protocol/command_record.h"

#include <gtest/gtest.h>

#include "support/scripted_printer.h"

namespace {

using fiscal::protocol::EncodeCommandRecord;
using fiscal::protocol::TakeCommandRecord;
using testing_support::Bytes;

TEST(CommandRecord, RecordsAreCutOneAfterAnother) {
  const std::string status = Bytes("02 05 11 1E 00 00 00 0A");
  const std::string beep = Bytes("02 05 13 1E 00 00 00 08");
  const std::string bytes =
      EncodeCommandRecord(1000, status) + EncodeCommandRecord(0xFFFFFFFF, beep) + Bytes("10");
  EXPECT_EQ(bytes.substr(0, 4), Bytes("E8 03 00 00"));

  std::string_view rest = bytes;
  const auto first = TakeCommandRecord(rest);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->answerTimeoutMs, 1000u);
  EXPECT_EQ(first->frame, status);
  const auto second = TakeCommandRecord(rest);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->answerTimeoutMs, 0xFFFFFFFFu);  // never read as a negative time-out
  EXPECT_EQ(second->frame, beep);
  EXPECT_FALSE(TakeCommandRecord(rest));
  EXPECT_EQ(rest, Bytes("10"));  // a piece that is no record stays where it was
}

TEST(CommandRecord, IncompleteRecordsAreNotTaken) {
  for (const char* hex : {"", "E8 03 00 00", "E8 03 00 00 02", "E8 03 00 00 02 05 11 1E 00 00 00",
                          "E8 03 00 00 02 01"}) {
    const std::string bytes = Bytes(hex);
    std::string_view rest = bytes;
    EXPECT_FALSE(TakeCommandRecord(rest)) << hex;
    EXPECT_EQ(rest.size(), bytes.size()) << hex;
  }
  // The frame's length is all that is checked: a frame of no data is a record.
  const std::string empty = Bytes("E8 03 00 00 02 00 00");
  std::string_view rest = empty;
  ASSERT_TRUE(TakeCommandRecord(rest));
  EXPECT_TRUE(rest.empty());
}

}  // namespace
