#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace emulator {

inline constexpr uint8_t kIntegerField = 0;
inline constexpr uint8_t kTextField = 1;

struct TFieldDescription {
  std::string name;  // UTF-8
  uint8_t type = kIntegerField;
  uint8_t size = 1;
  uint32_t minValue = 0;  // integer fields only
  uint32_t maxValue = 0;
};

struct TTableDescription {
  std::string name;  // UTF-8
  uint16_t rows = 1;
  std::vector<TFieldDescription> fields;  // field n is fields[n - 1]
};

// The printer's settings tables:
//   1 "Receipt settings", 1 row: 1 feed lines after a document (0..10), 2 cut after a document
//     (0..1), 3 drawer pulse in ms (2 bytes, 10..1000);
//   2 "Operators", 30 rows: 1 name (text of 21);
//   3 "Receipt header", 4 rows: 1 text (40), printed when a receipt opens;
//   4 "Receipt trailer", 3 rows: 1 text (40), printed by PrintTrailer and PrintDocTrailer.
// Values are kept as the field bytes; texts in Windows-1251.
class TSettingsTables {
 public:
  TSettingsTables();

  const std::map<uint8_t, TTableDescription>& Tables() const { return tables_; }
  // nullptr when the table does not exist.
  const TTableDescription* Table(uint8_t table) const;
  // nullptr when the table, the row or the field does not exist.
  const TFieldDescription* Field(uint8_t table, uint16_t row, uint8_t field) const;

  std::string Value(uint8_t table, uint16_t row, uint8_t field) const;
  // Checks the bytes against the field and stores them; returns the printer's result code.
  uint8_t Write(uint8_t table, uint16_t row, uint8_t field, const std::string& bytes);

  int64_t IntValue(uint8_t table, uint16_t row, uint8_t field) const;
  // A text field as UTF-8 without its trailing zero bytes.
  std::string TextValue(uint8_t table, uint16_t row, uint8_t field) const;

 private:
  void SetText(uint8_t table, uint16_t row, uint8_t field, const std::string& utf8);
  void SetInt(uint8_t table, uint16_t row, uint8_t field, int64_t value);

  std::map<uint8_t, TTableDescription> tables_;
  std::map<std::tuple<uint8_t, uint16_t, uint8_t>, std::string> values_;
};

// Field numbers of the tables above.
inline constexpr uint8_t kSettingsTable = 1;
inline constexpr uint8_t kFeedLinesField = 1;
inline constexpr uint8_t kDrawerPulseField = 3;
inline constexpr uint8_t kOperatorsTable = 2;
inline constexpr uint8_t kHeaderTable = 3;
inline constexpr uint8_t kTrailerTable = 4;

}  // namespace emulator
