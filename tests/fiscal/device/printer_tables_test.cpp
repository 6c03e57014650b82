/*
 * Checks the conversion between field text and field bytes, and the per-device caches of table and
 * field descriptions. Field builds a minimal field record. FieldInfo builds a 0x2E answer with a
 * 40-byte name, type, size and optional limits, which the replay link serves in order.
 * TableCacheTest reads the first byte of every request sent, so a test can see whether a
 * description was fetched from the printer or taken from the cache. Each device has its own
 * caches, and a description is stored only after its answer decoded in full.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/protocol/byte_utils.h"
#include "replay_connection.h"
#include "support/scripted_printer.h"

namespace {

using namespace fiscal::device;
using namespace fiscal::protocol;
using testing_support::Bytes;
using testing_support::TReplayConnection;

// Only the type and size are set; every other member keeps its default.
TPrinterFieldRec Field(int32_t type, int32_t size) {
  TPrinterFieldRec rec;
  rec.FieldType = type;
  rec.Size = size;
  return rec;
}

// Integers are written little-endian in exactly Size bytes, as two's complement. 500 becomes F4
// 01, -1 becomes FF FF, and 300 in one byte keeps only its low byte 0x2C (300 − 256 = 44).
// 3000000000 is 0xB2D05E00, written as 00 5E D0 B2 00. Text is cut to Size bytes or zero-padded up
// to it, with one Windows-1251 byte per Cyrillic letter.
TEST(FieldValues, Encode) {
  using namespace std::string_literals;
  const struct {
    TPrinterFieldRec field;
    std::string text;
    std::string bytes;
  } cases[] = {
      {Field(kFieldTypeInteger, 2), "500", Bytes("F4 01")},
      {Field(kFieldTypeInteger, 2), "-1", Bytes("FF FF")},
      {Field(kFieldTypeInteger, 1), "300", Bytes("2C")},
      // Fields of 5 to 8 bytes hold more than 32 bits.
      {Field(kFieldTypeInteger, 5), "3000000000", Bytes("00 5E D0 B2 00")},
      {Field(kFieldTypeInteger, 8), "9223372036854775807", Bytes("FF FF FF FF FF FF FF 7F")},
      {Field(kFieldTypeInteger, 8), "-2", Bytes("FE FF FF FF FF FF FF FF")},
      {Field(kFieldTypeText, 10), "abcdefghijkl", "abcdefghij"},
      {Field(kFieldTypeText, 10), "abc", "abc\0\0\0\0\0\0\0"s},
      {Field(kFieldTypeText, 4), "Да", Bytes("C4 E0 00 00")},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeFieldValue(c.field, c.text), c.bytes) << c.text;
}

TEST(FieldValues, Decode) {
  // Only Size bytes are read. The trailing FF is ignored, and 40 42 0F is 0x0F4240, which is
  // 1000000.
  EXPECT_EQ(FieldValueToInt(Field(kFieldTypeInteger, 3), Bytes("40 42 0F FF")), 1000000);
  EXPECT_EQ(FieldValueToStr(Field(kFieldTypeInteger, 3), Bytes("40 42 0F")), "1000000");
  // Decoded text keeps its zero padding: the two UTF-8 letters take 4 bytes, and the 2 NUL bytes
  // follow them.
  EXPECT_EQ(FieldValueToStr(Field(kFieldTypeText, 4), Bytes("C4 E0 00 00")),
            std::string("Да\0\0", 6));
}

TEST(FieldValues, Errors) {
  // The lambda returns the exception text, or "no error" when the call does not throw.
  const auto message = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  };
  const TPrinterFieldRec text = Field(kFieldTypeText, 4);
  // Type 2 is neither kFieldTypeInteger nor kFieldTypeText, so every conversion on it is refused.
  const TPrinterFieldRec invalid = Field(2, 4);
  const TPrinterFieldRec integer = Field(kFieldTypeInteger, 2);
  EXPECT_EQ(message([&] { FieldValueToInt(text, "ab"); }), "Field type is not integer");
  EXPECT_EQ(message([&] { FieldValueToInt(invalid, "ab"); }), "Invalid field type");
  EXPECT_EQ(message([&] { FieldValueToStr(invalid, "ab"); }), "Invalid field type");
  EXPECT_EQ(message([&] { EncodeFieldValue(invalid, "1"); }), "Invalid field type");
  // Integer text is refused when it has trailing characters, is empty, or exceeds the int64
  // maximum. 9223372036854775808 is one past that maximum.
  EXPECT_EQ(message([&] { EncodeFieldValue(integer, "12x"); }),
            "'12x' is not a valid integer value");
  EXPECT_EQ(message([&] { EncodeFieldValue(integer, ""); }), "'' is not a valid integer value");
  EXPECT_EQ(message([&] { EncodeFieldValue(integer, "9223372036854775808"); }),
            "'9223372036854775808' is not a valid integer value");
}

// Field description answer data: name, type, size, then optional limits.
std::string FieldInfo(const std::string& name, uint8_t type, uint8_t size,
                      const std::string& limits = "") {
  // The limits follow type and size. For a 2-byte field, "00 00 10 27" means minimum 0 and maximum
  // 0x2710, which is 10000.
  std::string data = Bytes("2E 00") + name;
  data.resize(2 + 40, '\0');
  return data + std::string{static_cast<char>(type), static_cast<char>(size)} + limits;
}

class TableCacheTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> Codes() const {
    std::vector<uint8_t> codes;
    // The first byte of each request's command data is its command code.
    for (const auto& r : link_->Requests()) codes.push_back(static_cast<uint8_t>(r[0]));
    return codes;
  }
  std::shared_ptr<TReplayConnection> link_ = std::make_shared<TReplayConnection>();
  TFiscalPrinterDevice device_{link_};
};

// Rows 1 and 2 of field 3 share one description, so the printer sees one 0x2E request followed by
// two 0x1F reads.
TEST_F(TableCacheTest, FieldDescriptionIsReadOnce) {
  link_->Answer(FieldInfo("Sum", 0, 2, Bytes("00 00 10 27")));
  link_->Answer(Bytes("1F 00 F4 01"));
  link_->Answer(Bytes("1F 00 2C 01"));
  EXPECT_EQ(device_.ReadTableInt(1, 1, 3), 500);
  EXPECT_EQ(device_.ReadTableInt(1, 2, 3), 300);
  EXPECT_EQ(Codes(), (std::vector<uint8_t>{0x2E, 0x1F, 0x1F}));
  // ReadFieldStructure answers from the cache here, and the Name keeps the zero padding of its 40
  // bytes.
  const TPrinterFieldRec rec = device_.ReadFieldStructure(1, 3);
  EXPECT_EQ(rec.MinValue, 0);
  EXPECT_EQ(rec.MaxValue, 10000);
  EXPECT_EQ(rec.Name.substr(0, 4), std::string("Sum\0", 4));
  EXPECT_EQ(device_.Fields().Count(), 1);

  // Another device keeps its own cache.
  TFiscalPrinterDevice other(link_);
  link_->Answer(FieldInfo("Sum", 0, 2));
  other.ReadFieldStructure(1, 3);
  EXPECT_EQ(Codes().back(), 0x2E);
}

TEST_F(TableCacheTest, WritesGoThroughTheFieldDescription) {
  link_->Answer(FieldInfo("Count", 0, 2));
  link_->Answer(Bytes("1E 00"));
  link_->Answer(FieldInfo("Text", 1, 10));
  link_->Answer(Bytes("1E 00"));
  device_.SetPassword(30);
  // Request layout: code 1E, password 1E 00 00 00, table 02, row 01 00, field 01, then value F4 01
  // in the field's 2 bytes.
  device_.WriteTableInt(2, 1, 1, 500);
  // "Магазин" is 7 Windows-1251 bytes, padded with 3 zeros to the 10-byte size of the text field.
  device_.WriteTableStr(2, 1, 2, "Магазин");
  const auto requests = link_->Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1], Bytes("1E 1E 00 00 00 02 01 00 01 F4 01"));
  EXPECT_EQ(requests[3], Bytes("1E 1E 00 00 00 02 01 00 02 CC E0 E3 E0 E7 E8 ED 00 00 00"));
  // A wide field takes the whole 64-bit value.
  link_->Answer(FieldInfo("Total", 0, 6));
  link_->Answer(Bytes("1E 00"));
  // 1 << 40 written in 6 bytes is 00 00 00 00 00 01.
  device_.WriteTableInt(2, 1, 3, int64_t{1} << 40);
  EXPECT_EQ(link_->Requests().at(5), Bytes("1E 1E 00 00 00 02 01 00 03 00 00 00 00 00 01"));
  // A text that is no number fails before the write.
  EXPECT_THROW(device_.WriteTableStr(2, 1, 1, "many"), std::invalid_argument);
  EXPECT_EQ(link_->Requests().size(), 6u);
}

TEST_F(TableCacheTest, ReadTableStrDropsTrailingPadding) {
  link_->Answer(FieldInfo("Text", 1, 8));
  link_->Answer(Bytes("1F 00 CC E8 F0 20 0D 20 00 00"));
  // CC E8 F0 is "Мир". The trailing space, CR, space and zeros are stripped.
  EXPECT_EQ(device_.ReadTableStr(4, 1, 1), "Мир");
}

TEST_F(TableCacheTest, ShortDescriptions) {
  // Too short for the limits of a 2-byte field: both stay 0, and the description is kept.
  link_->Answer(FieldInfo("Short", 0, 2, Bytes("01 00 05")));
  const TPrinterFieldRec rec = device_.ReadFieldStructure(1, 1);
  EXPECT_EQ(rec.MinValue, 0);
  EXPECT_EQ(rec.MaxValue, 0);
  device_.ReadFieldStructure(1, 1);
  EXPECT_EQ(link_->frames.size(), 1u);

  // Too short for a description at all: nothing is kept, the next read asks again.
  link_->Answer(Bytes("2D 00 41 42"));
  // The 2-byte answer is far shorter than a table description, so the read throws and nothing is
  // cached.
  EXPECT_THROW(device_.ReadTableStructure(5), ECommunicationError);
  std::string table = Bytes("2D 00") + "Tax";
  table.resize(2 + 40, '\0');
  // The 40-byte name is followed by a row count of 0A 00 (10) and a field count of 3.
  link_->Answer(table + Bytes("0A 00 03"));
  const TPrinterTableRec rec5 = device_.ReadTableStructure(5);
  EXPECT_EQ(rec5.Number, 5);
  EXPECT_EQ(rec5.RowCount, 10);
  EXPECT_EQ(rec5.FieldCount, 3);
  device_.ReadTableStructure(5);
  // The codes are one 0x2E, then the failed 0x2D, then the successful 0x2D; the third table read
  // came from the cache.
  EXPECT_EQ(Codes(), (std::vector<uint8_t>{0x2E, 0x2D, 0x2D}));
}

TEST(TableCollections, IDsCountTheObjectsEachCollectionMade) {
  TPrinterTables tables;
  // Both records have table number 1 but receive IDs 1 and 2. Find(1) returns the first record
  // with number 1, and Find(2) finds nothing because no table numbered 2 exists. Find therefore
  // looks up by table number, not by ID.
  EXPECT_EQ(tables.Add({1, "a", 1, 1}).ID(), 1);
  EXPECT_EQ(tables.Add({1, "b", 1, 1}).ID(), 2);
  EXPECT_EQ(tables.Find(1)->Rec().Name, "a");
  EXPECT_EQ(tables.Find(2), nullptr);
  TPrinterTables others;  // a second device's cache shares nothing with the first
  EXPECT_EQ(others.Add({3, "c", 1, 1}).ID(), 1);
  tables.Clear();
  EXPECT_EQ(tables.Count(), 0);
  // Clear empties the collection but does not restart the counter, so the third record made gets
  // ID 3.
  EXPECT_EQ(tables.Add({4, "d", 1, 1}).ID(), 3);  // a number is never given twice
  TPrinterFields fields;
  EXPECT_EQ(fields.Add({}).ID(), 1);
  EXPECT_EQ(fields.Add({}).ID(), 2);
}

}  // namespace
