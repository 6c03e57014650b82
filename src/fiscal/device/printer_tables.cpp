/*
 * Caches the printer's table and field descriptions and converts field values between raw bytes
 * and text or integers. Each cache owns its items through unique_ptr and gives each item a running
 * ID; every table also owns its own field cache. The conversions check FieldType first: text
 * fields go through Windows-1251, integer fields go through the protocol's byte helpers, and any
 * other type raises an error.
 */
#include "fiscal/device/printer_tables.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "common/win1251.h"
#include "fiscal/device/text_format.h"
#include "fiscal/protocol/byte_utils.h"

namespace fiscal::device {

namespace {

// The text check comes first, so a text field gets the more specific message.
void RequireInteger(const TPrinterFieldRec& field) {
  if (field.FieldType == kFieldTypeText) throw std::runtime_error("Field type is not integer");
  if (field.FieldType != kFieldTypeInteger) throw std::runtime_error("Invalid field type");
}

// A whole decimal number with an optional '+' that fits TInt.
template <typename TInt>
TInt ParseDecimal(const std::string& text) {
  TInt value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // The '+' is skipped by hand because from_chars does not accept it.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // Rejects empty text, a lone '+', leading spaces, trailing characters as in "12a", and values
  // outside TInt. For signed types, from_chars accepts a leading '-'.
  if (text.empty() || error != std::errc() || end != last) {
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  }
  return value;
}

}  // namespace

TPrinterTable::TPrinterTable(TPrinterTables& owner, const TPrinterTableRec& rec, int32_t id)
    : id_(id), owner_(owner), rec_(rec), fields_(std::make_unique<TPrinterFields>()) {}

TPrinterTable& TPrinterTables::Add(const TPrinterTableRec& rec) {
  // IDs come from ++lastID_, so the first one is 1. Clear empties the list but leaves lastID_ as
  // it is, so IDs made later go on from the old count.
  return *items_.emplace_back(std::make_unique<TPrinterTable>(*this, rec, ++lastID_));
}

TPrinterTable* TPrinterTables::Find(int32_t number) const {
  for (const auto& item : items_) {
    if (item->Rec().Number == number) return item.get();
  }
  return nullptr;
}

TPrinterField::TPrinterField(TPrinterFields& owner, const TPrinterFieldRec& rec, int32_t id)
    : id_(id), owner_(owner), rec_(rec) {}

TPrinterField& TPrinterFields::Add(const TPrinterFieldRec& rec) {
  return *items_.emplace_back(std::make_unique<TPrinterField>(*this, rec, ++lastID_));
}

// A field is matched by its table number and field number together; the first match is returned.
TPrinterField* TPrinterFields::Find(int32_t table, int32_t field) const {
  for (const auto& item : items_) {
    if (item->Rec().Table == table && item->Rec().Field == field) return item.get();
  }
  return nullptr;
}

int64_t FieldValueToInt(const TPrinterFieldRec& field, const std::string& bytes) {
  RequireInteger(field);
  return protocol::BinToInt(bytes, 1, field.Size);
}

std::string FieldValueToStr(const TPrinterFieldRec& field, const std::string& bytes) {
  // Text fields return before the integer check, so only text and integer types get past this
  // function.
  if (field.FieldType == kFieldTypeText) return common::Win1251ToUtf8(bytes);
  RequireInteger(field);
  return std::to_string(FieldValueToInt(field, bytes));
}

std::string EncodeFieldValue(const TPrinterFieldRec& field, const std::string& text) {
  // A negative Size counts as 0. Text is converted and then cut or zero-padded to exactly Size
  // bytes: "AB" in a 4-byte field becomes A, B, 0, 0.
  const auto size = static_cast<size_t>(std::max(field.Size, 0));
  if (field.FieldType == kFieldTypeText) {
    std::string bytes = common::Utf8ToWin1251(text);
    bytes.resize(size, '\0');
    return bytes;
  }
  RequireInteger(field);
  // 64 bits for fields of up to 8 bytes; a negative number goes out as its two's complement.
  return protocol::IntToBin(StrToInt64(text), field.Size);
}

int32_t StrToInt(const std::string& text) { return ParseDecimal<int32_t>(text); }

int64_t StrToInt64(const std::string& text) { return ParseDecimal<int64_t>(text); }

}  // namespace fiscal::device
