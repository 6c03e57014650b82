/*
 * Stores the settings tables as fixed descriptions plus a map from (table, row, field) to the
 * field's raw bytes. The constructor describes the tables, zero-fills every cell at its field's
 * size, then writes the defaults. Write is the checked way in and returns a result code rather
 * than throwing; SetText and SetInt skip the checks and need an existing cell. IntValue and
 * TextValue decode what Value returns.
 */
#include "emulator/settings_tables.h"

#include "common/win1251.h"
#include "emulator/result_codes.h"
#include "fiscal/protocol/byte_utils.h"

namespace emulator {

using fiscal::protocol::BinToInt;
using fiscal::protocol::IntToBin;

TSettingsTables::TSettingsTables() {
  tables_[kSettingsTable] = {"Receipt settings",
                             1,
                             {{"Feed lines after document", kIntegerField, 1, 0, 10},
                              {"Cut after document", kIntegerField, 1, 0, 1},
                              {"Drawer pulse, ms", kIntegerField, 2, 10, 1000}}};
  tables_[kOperatorsTable] = {"Operators", 30, {{"Name", kTextField, 21, 0, 0}}};
  tables_[kHeaderTable] = {"Receipt header", 4, {{"Text", kTextField, 40, 0, 0}}};
  tables_[kTrailerTable] = {"Receipt trailer", 3, {{"Text", kTextField, 40, 0, 0}}};

  // Zero-filling first gives every existing cell bytes of its full field size before any default
  // is written.
  for (const auto& [number, table] : tables_) {
    for (uint16_t row = 1; row <= table.rows; ++row) {
      for (uint8_t field = 1; field <= table.fields.size(); ++field) {
        values_[{number, row, field}] = std::string(table.fields[field - 1].size, '\0');
      }
    }
  }
  SetInt(kSettingsTable, 1, kFeedLinesField, 3);
  SetInt(kSettingsTable, 1, 2, 1);
  SetInt(kSettingsTable, 1, kDrawerPulseField, 100);
  // Rows 1 to 28 get numbered default names; rows 29 and 30 carry the administrator names.
  for (uint16_t row = 1; row <= 28; ++row) {
    SetText(kOperatorsTable, row, 1, "Оператор " + std::to_string(row));
  }
  SetText(kOperatorsTable, 29, 1, "Администратор");
  SetText(kOperatorsTable, 30, 1, "Сист. администратор");
  SetText(kHeaderTable, 1, 1, "ФРСИМ");
  SetText(kHeaderTable, 2, 1, "ВИРТУАЛЬНЫЙ ФИСКАЛЬНЫЙ ПРИНТЕР");
  SetText(kTrailerTable, 1, 1, "СПАСИБО ЗА ПОКУПКУ");
}

const TTableDescription* TSettingsTables::Table(uint8_t table) const {
  const auto it = tables_.find(table);
  return it == tables_.end() ? nullptr : &it->second;
}

const TFieldDescription* TSettingsTables::Field(uint8_t table, uint16_t row, uint8_t field) const {
  const TTableDescription* description = Table(table);
  if (description == nullptr || row < 1 || row > description->rows || field < 1 ||
      field > description->fields.size()) {
    return nullptr;
  }
  return &description->fields[field - 1];
}

std::string TSettingsTables::Value(uint8_t table, uint16_t row, uint8_t field) const {
  const auto it = values_.find({table, row, field});
  return it == values_.end() ? std::string() : it->second;
}

uint8_t TSettingsTables::Write(uint8_t table, uint16_t row, uint8_t field,
                               const std::string& bytes) {
  // An unknown table gives kTableUndefined, while a bad row or field of a known table gives
  // kIncorrectParameters.
  if (Table(table) == nullptr) return kTableUndefined;
  const TFieldDescription* description = Field(table, row, field);
  if (description == nullptr) return kIncorrectParameters;
  if (description->type == kIntegerField) {
    // Integer bytes must match the field size exactly and decode within its range: 2 bytes
    // decoding to 5 for the drawer pulse (10..1000) are refused.
    if (bytes.size() != description->size) return kIncorrectParameters;
    const int64_t value = BinToInt(bytes, 1, description->size);
    if (value < description->minValue || value > description->maxValue) {
      return kIncorrectParameters;
    }
    values_[{table, row, field}] = bytes;
    return kOk;
  }
  // Texts may be shorter than the field and are padded with zero bytes: 5 bytes into the 21-byte
  // operator name store 16 zeros after them.
  if (bytes.size() > description->size) return kIncorrectParameters;
  std::string padded = bytes;
  padded.resize(description->size, '\0');
  values_[{table, row, field}] = padded;
  return kOk;
}

int64_t TSettingsTables::IntValue(uint8_t table, uint16_t row, uint8_t field) const {
  const std::string bytes = Value(table, row, field);
  return BinToInt(bytes, 1, static_cast<int>(bytes.size()));
}

std::string TSettingsTables::TextValue(uint8_t table, uint16_t row, uint8_t field) const {
  std::string bytes = Value(table, row, field);
  // An all-zero field gives npos, and npos + 1 wraps to 0, so the whole string is erased and the
  // result is empty.
  bytes.erase(bytes.find_last_not_of('\0') + 1);
  return common::Win1251ToUtf8(bytes);
}

void TSettingsTables::SetText(uint8_t table, uint16_t row, uint8_t field, const std::string& utf8) {
  std::string bytes = common::Utf8ToWin1251(utf8);
  // The cell must exist; a longer text is cut to the field size.
  bytes.resize(Field(table, row, field)->size, '\0');
  values_[{table, row, field}] = bytes;
}

void TSettingsTables::SetInt(uint8_t table, uint16_t row, uint8_t field, int64_t value) {
  values_[{table, row, field}] = IntToBin(value, Field(table, row, field)->size);
}

}  // namespace emulator
