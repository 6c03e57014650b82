/*
 * Unit tests for the byte helpers beneath the printer protocol: TBinStream reading and writing
 * little-endian values, integer and hex conversions, frame encoding with its checksum, and the
 * mapping from result codes to texts.
 */
#include <gtest/gtest.h>

#include "fiscal/protocol/bin_stream.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/protocol/result_text.h"
#include "support/scripted_printer.h"

namespace {

using namespace fiscal::protocol;
using testing_support::Bytes;

TEST(BinStream, IntegersAreLittleEndianAndZeroExtended) {
  TBinStream stream(Bytes("01 02 03 04 05"));
  // Bytes go least significant first; a read running past the end uses only the bytes present, and
  // a byte read beyond the end gives 0.
  EXPECT_EQ(stream.ReadInt(5), 0x0504030201);
  TBinStream shortStream(Bytes("01 02 03"));
  EXPECT_EQ(shortStream.ReadInt(5), 0x030201);
  EXPECT_EQ(shortStream.ReadByte(), 0);  // past the end
  TBinStream words(Bytes("E8 03 FF"));
  EXPECT_EQ(words.ReadWord(), 1000);
  EXPECT_EQ(words.ReadChar(), '\xFF');
  EXPECT_EQ(words.ReadRest(), "");
}

TEST(BinStream, WritesAndStrings) {
  TBinStream stream;
  // WriteInt keeps only the low n bytes, so the same value written with 2 gives 05 04.
  stream.WriteInt(5, 0x0102030405);
  stream.WriteInt(2, 0x0102030405);
  stream.WriteByte(0xAB);
  stream.WriteDWord(1000);
  // An empty string writes nothing, while an embedded zero byte is written like any other.
  stream.WriteString("");
  stream.WriteString(std::string("\0z", 2));
  EXPECT_EQ(stream.GetData(), Bytes("05 04 03 02 01 05 04 AB E8 03 00 00 00 7A"));
  // Writing does not move the read position, so reads start at the first byte; 14 bytes minus the
  // 2 read leaves 12.
  EXPECT_EQ(stream.Position(), 0u);
  EXPECT_EQ(stream.ReadString(0), "");
  // A negative length reads nothing.
  EXPECT_EQ(stream.ReadString(-1), "");
  EXPECT_EQ(stream.ReadString(2), Bytes("05 04"));
  EXPECT_EQ(stream.ReadRest().size(), 12u);
  stream.SetData(Bytes("10 20"));
  // SetData replaces the buffer and reading starts again from its first byte.
  EXPECT_EQ(stream.ReadWord(), 0x2010);
}

TEST(ByteUtils, IntegersToBytesAndBack) {
  EXPECT_EQ(IntToBin(1000, 4), Bytes("E8 03 00 00"));
  // -1 in two bytes gives its two's complement, FF FF.
  EXPECT_EQ(IntToBin(-1, 2), Bytes("FF FF"));
  // The second argument is a 1-based start and the third a byte count: position 4 begins at E8 03
  // 00 00, giving 1000, and at position 2 of a two-byte string only 05 remains.
  EXPECT_EQ(BinToInt(Bytes("02 05 10 E8 03 00 00"), 4, 4), 1000);
  EXPECT_EQ(BinToInt(Bytes("02 05"), 2, 4), 0x05);
  EXPECT_EQ(BinToInt("", 1, 4), 0);
}

TEST(ByteUtils, HexText) {
  EXPECT_EQ(StrToHex(Bytes("02 05 10")), "02 05 10");
  EXPECT_EQ(StrToHexText(Bytes("02 05 10")), "020510");
  EXPECT_EQ(StrToHex(""), "");
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"02 05 1a", "\x02\x05\x1A"},
      {"02051A", "\x02\x05\x1A"},
      {"2 5 1A", "\x02\x05\x1A"},
      {"0G 05", ""},
      {"0A 5", "\x0A\x05"},
      {"", ""},
      {"  ff  ", "\xFF"},
      {"0102zz03", "\x01\x02"},
      {"1", "\x01"},
      {"x", ""},
  };
  // Spaces are optional and a lone digit is one byte; parsing stops at the first group that is not
  // hex and keeps what came before, so "0102zz03" gives 01 02 and "0G 05" gives nothing.
  for (const auto& c : cases) EXPECT_EQ(HexToStr(c.text), c.bytes) << c.text;
}

TEST(PrinterFrame, EncodeAndChecksum) {
  // A frame is 02, the length byte, the data, then the XOR of the length and data bytes: 01 XOR 10
  // = 11, and 03 XOR 01 XOR 02 XOR 03 = 03.
  EXPECT_EQ(TPrinterFrame::Encode(Bytes("10")), Bytes("02 01 10 11"));
  EXPECT_EQ(TPrinterFrame::Encode(Bytes("01 02 03")), Bytes("02 03 01 02 03 03"));
  EXPECT_EQ(TPrinterFrame::Encode(""), Bytes("02 00 00"));
  EXPECT_EQ(TPrinterFrame::GetCRC(Bytes("03 01 02 03")), 0x03);
  // 255 data bytes is the most the length byte can hold, giving 258 bytes with the three framing
  // bytes; 256 is refused.
  EXPECT_EQ(TPrinterFrame::Encode(std::string(255, 'a')).size(), 258u);
}

TEST(PrinterFrame, DataTooLongForTheLengthByteIsRefused) {
  EXPECT_THROW(TPrinterFrame::Encode(std::string(256, 'a')), EFrameTooLong);
}

TEST(ResultText, CodesToTexts) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {0x00, "No errors"},
      {0x1A, "FM fiscal area overflow"},
      {0x1E, "FM fiscal area overflow"},
      {0x21, "Subtract summ is larger then cash register value"},
      {0x4F, "Invalid password"},
      {0x50, "Previous command is printing now"},
      {0x57, "Closed day count in EJ does not correspont to FM day count"},
      {0x67, "FM connection error"},
      {0x80, "FM connection error"},
      {0x6D, "Insufficient tax sum"},
      {0xC0, "Date and time control(confirm date and time)"},
      {0xE4, "Cash acceptor sum is not zero"},
      {0x2E, "Unknown error"},
      {0x0C, "Unknown error"},
      {0xE5, "Unknown error"},
      {0xFF, "Unknown error"},
      {-1, "Unknown error"},
  };
  // Several codes share one text, and codes missing from the table, above 0xE4 or negative give
  // "Unknown error".
  for (const auto& c : cases) EXPECT_EQ(GetResultText(c.code), c.text) << c.code;
  int listed = 0;
  // 166 of the codes from 0 to 0xE4 have a text of their own.
  for (int code = 0; code <= 0xE4; ++code) listed += GetResultText(code) != "Unknown error";
  EXPECT_EQ(listed, 166);
}

}  // namespace
