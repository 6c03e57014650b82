/*
 * Tests the text helpers that pad, cut and lay out printer lines, first on plain bytes and then
 * through TFiscalPrinterDevice, where widths count Windows-1251 characters rather than UTF-8
 * bytes. The device tests queue one reply per expected request on a TReplayConnection and then
 * read back the requests it recorded.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/win1251.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/text_format.h"
#include "replay_connection.h"
#include "support/scripted_printer.h"

namespace {

using namespace fiscal::device;
using testing_support::Bytes;
using testing_support::TReplayConnection;

TEST(TextFormat, AlignAndFormatOnBytes) {
  using namespace std::string_literals;
  // The text is first cut to the second limit and then padded with zero bytes up to the first:
  // "abc" cut to 2 gives "ab", padded to 5 gives three zeros.
  EXPECT_EQ(AlignTextTo("abc", 5, 2), "ab\0\0\0"s);
  EXPECT_EQ(AlignTextTo("abcdef", 3, 10), "abcdef");  // nothing cut to the length
  EXPECT_EQ(AlignTextTo("", 3, 3), "\0\0\0"s);
  // The value is right-aligned with spaces filling the gap, 5 + 4 + 3 = 12; a label longer than
  // the width is cut and the value dropped, otherwise the value is cut to the room left.
  EXPECT_EQ(FormatLineTo("Total", "100", 12), "Total    100");
  EXPECT_EQ(FormatLineTo("abcdefgh", "12", 6), "abcdef");
  EXPECT_EQ(FormatLineTo("ab", "123456", 5), "ab123");
  EXPECT_EQ(FormatLineTo("ab", "", 4), "ab  ");
}

TEST(TextFormat, Flags) {
  // Bit 0 comes first: 0xA5 is 10100101, read from the right.
  EXPECT_EQ(DecodeFlags8(0xA5),
            (std::array<bool, 8>{true, false, true, false, false, true, false, true}));
  // Element 0 holds bits 0-1 as a number and elements 1 to 6 hold bits 2 to 7: 0x07 gives 3 then
  // 1, and 0x82 gives 2 with bit 7 in the last element.
  EXPECT_EQ(DecodeFlags6(0x07), (std::array<int, 7>{3, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(DecodeFlags6(0x82), (std::array<int, 7>{2, 0, 0, 0, 0, 0, 1}));
}

// Each test builds the device on a fresh replay connection, so recorded requests never carry over
// between tests.
class DeviceTextTest : public ::testing::Test {
 protected:
  // The text fields of the PrintStringFont requests sent, zero bytes dropped, back in UTF-8.
  std::vector<std::string> PrintedPieces() const {
    std::vector<std::string> pieces;
    for (const auto& request : link_->Requests()) {
      // Every request must start with the same seven bytes and carry a 40-byte text field.
      EXPECT_EQ(request.substr(0, 7), Bytes("2F 00 00 00 00 02 01"));
      std::string field = request.substr(7);
      EXPECT_EQ(field.size(), 40u);
      // An all-zero field leaves find_last_not_of at npos, and npos + 1 wraps to 0, so the whole
      // field is erased.
      field.erase(field.find_last_not_of('\0') + 1);
      pieces.push_back(common::Win1251ToUtf8(field));
    }
    return pieces;
  }

  std::shared_ptr<TReplayConnection> link_ = std::make_shared<TReplayConnection>();
  TFiscalPrinterDevice device_{link_};
};

TEST_F(DeviceTextTest, WidthsCountCharactersNotUtf8Bytes) {
  EXPECT_EQ(device_.PrintWidth(), 40);
  // "Итого" is 5 characters but 10 UTF-8 bytes; the padded line still converts to exactly 40
  // Windows-1251 bytes.
  const std::string line = device_.FormatLine("Итого", "100");
  EXPECT_EQ(common::Utf8ToWin1251(line).size(), 40u);
  EXPECT_EQ(line.substr(0, 10), "Итого");
  EXPECT_EQ(line.substr(line.size() - 4), " 100");
  // A bold line gets half the print width.
  EXPECT_EQ(common::Utf8ToWin1251(device_.FormatBoldLine("Сумма", "5")).size(), 20u);
  EXPECT_EQ(device_.AlignText("Щ"), Bytes("D9") + std::string(39, '\0'));
  // The first two letters are converted to Windows-1251, then two zero bytes pad the result to 4.
  EXPECT_EQ(device_.AlignTextTo("Привет", 4, 2), Bytes("CF F0 00 00"));
}

TEST_F(DeviceTextTest, PrintLinesCutsEachLineToThePrintWidth) {
  const std::string russian45 = [] {
    std::string text;
    for (int i = 0; i < 45; ++i) text += "ж";
    return text;
  }();
  for (int i = 0; i < 4; ++i) link_->Answer(Bytes("2F 00"));
  // The carriage return, the empty line and the trailing newline send nothing, and the 45
  // characters split into 40 and 5, so four requests go out.
  device_.PrintLines(2, 1, "first\r\n\n" + russian45 + "\nlast\n");
  const auto pieces = PrintedPieces();
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], "first");
  EXPECT_EQ(pieces[1], russian45.substr(0, 80));  // 40 two-byte characters
  EXPECT_EQ(pieces[2], russian45.substr(80));
  EXPECT_EQ(pieces[3], "last");
}

TEST_F(DeviceTextTest, EmptyTextPrintsOneBlankLine) {
  link_->Answer(Bytes("2F 00"));
  device_.PrintLines(2, 1, "");
  // Empty text still sends one request, holding a single space.
  EXPECT_EQ(PrintedPieces(), std::vector<std::string>{" "});
}

}  // namespace
