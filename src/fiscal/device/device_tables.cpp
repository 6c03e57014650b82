// The printer's tables: descriptions read once and cached, values read and written by address.
#include <algorithm>

#include "common/log_file.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/log_text.h"
#include "fiscal/device/printer_command.h"
#include "fiscal/protocol/bin_stream.h"
#include "fiscal/protocol/byte_utils.h"

namespace fiscal::device {

namespace {

// Every table or field name occupies 40 bytes at the start of its answer.
constexpr size_t kNameLength = 40;
// Table info is 40 name bytes + 2 row-count bytes + 1 field-count byte, which makes 43.
constexpr size_t kTableInfoLength = 43;
// Field info is 40 name bytes + 1 type byte + 1 size byte, which makes 42. Any integer limits
// follow these 42 bytes.
constexpr size_t kFieldInfoLength = 42;

// Narrows the address into the command's fields. Table and field keep 8 bits and row keeps 16, so
// row 70000 is stored as 4464.
void FillTableCommand(TTableCommand& command, int table, int row, int field) {
  command.Table = static_cast<uint8_t>(table);
  command.Row = static_cast<uint16_t>(row);
  command.Field = static_cast<uint8_t>(field);
}

}  // namespace

TPrinterTableRec TFiscalPrinterDevice::ReadTableInfo(int table) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReadTableInfo(%d)", table));
  protocol::TBinStream request = Request(0x2D);
  request.WriteByte(static_cast<uint8_t>(table));
  const std::string data = Run(request);
  RequireLength(data, kTableInfoLength);
  protocol::TBinStream answer(data);
  TPrinterTableRec rec;
  // Number comes from the argument, not the answer.
  rec.Number = table;
  rec.Name = answer.ReadString(kNameLength);
  rec.RowCount = answer.ReadWord();
  rec.FieldCount = answer.ReadByte();
  return rec;
}

TPrinterFieldRec TFiscalPrinterDevice::ReadFieldInfo(int table, int field) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReadFieldInfo(%d,%d)", table, field));
  protocol::TBinStream request = Request(0x2E);
  request.WriteByte(static_cast<uint8_t>(table));
  request.WriteByte(static_cast<uint8_t>(field));
  const std::string data = Run(request);
  RequireLength(data, kFieldInfoLength);
  protocol::TBinStream answer(data);
  TPrinterFieldRec rec;
  rec.Table = table;
  rec.Field = field;
  rec.Name = answer.ReadString(kNameLength);
  rec.FieldType = answer.ReadByte();
  rec.Size = answer.ReadByte();
  // The limits only when the printer sent both of them.
  if (rec.FieldType == kFieldTypeInteger &&
      data.size() >= kFieldInfoLength + 2 * static_cast<size_t>(rec.Size)) {
    // At most 8 bytes of each limit are decoded. The maximum still starts Size bytes after the
    // minimum, so for Size 4 they begin at offsets 43 and 47 as passed to BinToInt.
    const int width = std::min(rec.Size, 8);
    const int first = static_cast<int>(kFieldInfoLength) + 1;
    rec.MinValue = static_cast<int32_t>(protocol::BinToInt(data, first, width));
    rec.MaxValue = static_cast<int32_t>(protocol::BinToInt(data, first + rec.Size, width));
  }
  return rec;
}

TPrinterTableRec TFiscalPrinterDevice::ReadTableStructure(int table) {
  common::Log().Debug("TFiscalPrinterDevice.ReadTableStructure");
  // tables_ caches the record, so only the first call for a table asks the printer. Later calls
  // return the stored record.
  if (const TPrinterTable* cached = tables_.Find(table)) return cached->Rec();
  return tables_.Add(ReadTableInfo(table)).Rec();
}

TPrinterFieldRec TFiscalPrinterDevice::ReadFieldStructure(int table, int field) {
  common::Log().Debug("TFiscalPrinterDevice.ReadFieldStructure");
  // Cached by the pair (table, field), so field 3 of table 1 and field 3 of table 2 are separate
  // entries.
  if (const TPrinterField* cached = fields_.Find(table, field)) return cached->Rec();
  return fields_.Add(ReadFieldInfo(table, field)).Rec();
}

std::string TFiscalPrinterDevice::ReadTableBin(int table, int row, int field) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReadTableBin(%d,%d,%d)", table, row, field));
  TReadTableCommand command;
  FillTableCommand(command, table, row, field);
  RunCommand(command);
  // Raw, undecoded field bytes. Decoding is left to ReadTableInt and ReadTableStr.
  return command.Value;
}

void TFiscalPrinterDevice::DoWriteTable(int table, int row, int field, const std::string& bytes) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.DoWriteTable(%d,%d,%d,%s)", table, row, field,
                             protocol::StrToHexText(bytes).c_str()));
  TWriteTableCommand command;
  FillTableCommand(command, table, row, field);
  command.Value = bytes;
  RunCommand(command);
}

int64_t TFiscalPrinterDevice::ReadTableInt(int table, int row, int field) {
  // The field's type and size decide how the bytes are read. The structure query costs an exchange
  // only the first time.
  const TPrinterFieldRec rec = ReadFieldStructure(table, field);
  return FieldValueToInt(rec, ReadTableBin(table, row, field));
}

std::string TFiscalPrinterDevice::ReadTableStr(int table, int row, int field) {
  const TPrinterFieldRec rec = ReadFieldStructure(table, field);
  // The decoded text is trimmed from the end, so " ab\0\0" becomes " ab" and leading blanks stay.
  std::string text = FieldValueToStr(rec, ReadTableBin(table, row, field));
  // Zero bytes, blanks and other control characters at the end are padding.
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

void TFiscalPrinterDevice::WriteTableStr(int table, int row, int field, const std::string& text) {
  const TPrinterFieldRec rec = ReadFieldStructure(table, field);
  // EncodeFieldValue turns the text into bytes according to the cached field record before the
  // write.
  DoWriteTable(table, row, field, EncodeFieldValue(rec, text));
}

void TFiscalPrinterDevice::WriteTableInt(int table, int row, int field, int64_t value) {
  // The number goes through its decimal text, so -5 becomes "-5". The integer field's encoding is
  // left to WriteTableStr.
  WriteTableStr(table, row, field, std::to_string(value));
}

int64_t TFiscalPrinterDevice::FieldValueToInt(const TPrinterFieldRec& field,
                                              const std::string& bytes) const {
  return fiscal::device::FieldValueToInt(field, bytes);
}

std::string TFiscalPrinterDevice::FieldValueToStr(const TPrinterFieldRec& field,
                                                  const std::string& bytes) const {
  return fiscal::device::FieldValueToStr(field, bytes);
}

// Calls the same free FieldValueToStr as FieldValueToStr, so both give the same result.
std::string TFiscalPrinterDevice::FieldValueToStr2(const TPrinterFieldRec& field,
                                                   const std::string& bytes) const {
  return fiscal::device::FieldValueToStr(field, bytes);
}

std::string TFiscalPrinterDevice::EncodeFieldValue(const TPrinterFieldRec& field,
                                                   const std::string& text) const {
  return fiscal::device::EncodeFieldValue(field, text);
}

// Sends code 0x24 with no arguments through Simple.
void TFiscalPrinterDevice::InitializeTables() { Simple(0x24, "InitializeTables"); }

}  // namespace fiscal::device
