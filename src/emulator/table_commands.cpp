// The settings tables: descriptions and values.
#include "common/win1251.h"
#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "emulator/result_codes.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// A name field of 40 bytes in Windows-1251, padded with zero bytes.
std::string Name40(const std::string& utf8) {
  // The text is converted first, then cut or zero-padded to exactly 40 bytes; Windows-1251 uses
  // one byte per character, so a long name loses whole characters from its end.
  std::string bytes = common::Utf8ToWin1251(utf8);
  bytes.resize(40, '\0');
  return bytes;
}

// Raises kTableUndefined for a table the settings don't describe, before any row or field is
// looked at.
const TTableDescription& ExistingTable(const TPrinterState& state, uint8_t table) {
  const TTableDescription* description = state.tables.Table(table);
  Require(description != nullptr, kTableUndefined);
  return *description;
}

}  // namespace

// The value is whatever remains of the request. The answer stays empty, and Write's result code
// becomes the command's error.
void WriteTable(TPrinterState& state, TRequest& request, TBinStream&) {
  const uint8_t table = request.Byte();
  const uint16_t row = request.Word();
  const uint8_t field = request.Byte();
  const std::string value = request.Rest();
  // Settings belong to the system administrator.
  RequireAdministrator(state);
  // Settings can only be written outside a document.
  RequireNoDocument(state);
  const uint8_t result = state.tables.Write(table, row, field, value);
  Require(result == kOk, result);
}

void ReadTable(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t table = request.Byte();
  const uint16_t row = request.Word();
  const uint8_t field = request.Byte();
  ExistingTable(state, table);
  // A bad row or field in an existing table is reported as kIncorrectParameters, not
  // kTableUndefined.
  Require(state.tables.Field(table, row, field) != nullptr, kIncorrectParameters);
  answer.WriteString(state.tables.Value(table, row, field));
}

void TableInfo(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const TTableDescription& table = ExistingTable(state, request.Byte());
  answer.WriteString(Name40(table.name));
  answer.WriteInt(2, table.rows);
  answer.WriteByte(static_cast<uint8_t>(table.fields.size()));
}

void FieldInfo(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const TTableDescription& table = ExistingTable(state, request.Byte());
  const uint8_t field = request.Byte();
  // Field numbers count from 1; field 1 is fields[0].
  Require(field >= 1 && field <= table.fields.size(), kIncorrectParameters);
  const TFieldDescription& description = table.fields[field - 1];
  answer.WriteString(Name40(description.name));
  answer.WriteByte(description.type);
  answer.WriteByte(description.size);
  // Only integer fields carry a minimum and a maximum, each written in the field's own byte size.
  if (description.type == kIntegerField) {
    answer.WriteInt(description.size, description.minValue);
    answer.WriteInt(description.size, description.maxValue);
  }
}

void InitializeTables(TPrinterState& state, TRequest&, TBinStream&) {
  RequireAdministrator(state);
  RequireNoDocument(state);
  // Replaces every table with a freshly constructed default set.
  state.tables = TSettingsTables{};
}

}  // namespace emulator
