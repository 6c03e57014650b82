// The electronic journal: its status, its reports over closed shifts, and the totals of one shift
// handed out a line at a time.
#include <algorithm>

#include "common/win1251.h"
#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "emulator/print_format.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// JournalShiftTotals pads the model name with spaces, or cuts it, to exactly this many bytes.
constexpr size_t kModelNameLength = 16;
// Indexed by operation type, and this order decides which total each label is printed beside.
const char* const kTypeNames[kOperationTypes] = {"ПРОДАЖИ", "ПОКУПКИ", "ВОЗВРАТЫ ПРОДАЖ",
                                                 "ВОЗВРАТЫ ПОКУПОК"};

// Status flags: the last receipt's type in bits 0-1; bit 2 the archive is open, bit 3 the journal
// is activated, bit 5 a receipt is open, bit 6 a shift is open.
uint8_t JournalFlags(const TPrinterState& state) {
  // Example: a last document of type 2, a shift open and no receipt open give 0x02|0x04|0x08|0x40
  // = 0x4E.
  uint8_t flags = state.lastDocument.type & 0x03;
  // Bits 2 and 3 are set whatever the state, so the archive always reports as open and activated.
  flags |= 1u << 2 | 1u << 3;
  if (state.receiptType) flags |= 1u << 5;
  if (state.shiftOpen) flags |= 1u << 6;
  return flags;
}

// A shift's sums and receipt counts, one line each.
std::vector<std::string> ShiftLines(const TShiftRecord& shift, int width) {
  // The header line comes first, then one line per operation type giving the label and receipt
  // count, and "=" with the total.
  std::vector<std::string> lines{
      FormatLine("СМЕНА " + std::to_string(shift.number), DateText(shift.date), width)};
  for (int t = 0; t < kOperationTypes; ++t) {
    lines.push_back(FormatLine(std::string(kTypeNames[t]) + " " + std::to_string(shift.receipts[t]),
                               "=" + FormatAmount(shift.totals[t]), width));
  }
  return lines;
}

// The journal's totals of the shifts selected: each shift in the full report (type 1), their
// sums in both.
template <typename TPredicate>
void JournalReport(TPrinterState& state, uint8_t type, TPredicate selected) {
  // Only 0 (short) and 1 (full) are accepted, and the document check runs before anything is
  // built.
  Require(type <= 1, kJournalBadParameter);
  RequireNoDocument(state);
  const int width = state.lineWidth;
  std::vector<std::string> lines{CenterLine("ИТОГИ ЭКЛЗ", width),
                                 CenterLine(type == 1 ? "ПОЛНЫЙ" : "СОКРАЩЕННЫЙ", width)};
  TShiftRecord sum;
  bool any = false;
  for (const TShiftRecord& shift : state.fiscalMemory.shifts) {
    if (!selected(shift)) continue;
    any = true;
    if (type == 1) {
      for (auto& line : ShiftLines(shift, width)) lines.push_back(line);
    }
    for (int t = 0; t < kOperationTypes; ++t) {
      sum.totals[t] += shift.totals[t];
      // Receipt counts are summed in 16 bits, so a total above 65535 wraps around.
      sum.receipts[t] = static_cast<uint16_t>(sum.receipts[t] + shift.receipts[t]);
    }
  }
  // When no shift is selected, the error is raised before any printing and before the document
  // counter changes.
  Require(any, kJournalNoData);
  lines.push_back(CenterLine("ИТОГО", width));
  for (int t = 0; t < kOperationTypes; ++t) {
    lines.push_back(FormatLine(std::string(kTypeNames[t]) + " " + std::to_string(sum.receipts[t]),
                               "=" + FormatAmount(sum.totals[t]), width));
  }
  for (auto& line : state.DocumentEnd()) lines.push_back(line);
  // The counter is raised after DocumentEnd has built its lines, and then the whole report prints
  // in fiscal-report mode.
  ++state.registers.counters[counter::kDocumentNumber];
  state.Print(lines, kModeFiscalReport);
}

}  // namespace

void JournalStatus(TPrinterState& state, TRequest&, TBinStream& answer) {
  const TJournalDocument& last = state.lastDocument;
  answer.WriteInt(5, last.total);
  answer.WriteString(DateToBytes(last.time.date));
  answer.WriteByte(static_cast<uint8_t>(last.time.hour));
  answer.WriteByte(static_cast<uint8_t>(last.time.minute));
  answer.WriteInt(4, last.number);
  // With no serial recorded, this field is zero.
  answer.WriteInt(5, state.fiscalMemory.serial.value_or(0));  // the journal's number
  answer.WriteByte(JournalFlags(state));
}

void JournalReportByDates(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = request.Byte();
  const TDate first = DateFromBytes(request.Raw(3));
  const TDate last = DateFromBytes(request.Raw(3));
  // Both dates must be valid and in order; equal dates select a single day.
  Require(IsValidDate(first) && IsValidDate(last) && first <= last, kJournalBadParameter);
  JournalReport(state, type,
                [&](const TShiftRecord& s) { return s.date >= first && s.date <= last; });
  answer.WriteByte(state.operatorNumber);
}

void JournalReportByShifts(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = request.Byte();
  const uint16_t first = request.Word();
  const uint16_t last = request.Word();
  // Only the order is checked here; a range that matches no shift fails later in JournalReport
  // with kJournalNoData.
  Require(first <= last, kJournalBadParameter);
  JournalReport(state, type,
                [&](const TShiftRecord& s) { return s.number >= first && s.number <= last; });
  answer.WriteByte(state.operatorNumber);
}

void JournalShiftTotals(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint16_t number = request.Word();
  const auto& shifts = state.fiscalMemory.shifts;
  // If several shifts share the number, the first one in fiscal memory is used.
  const auto shift = std::find_if(shifts.begin(), shifts.end(),
                                  [number](const TShiftRecord& s) { return s.number == number; });
  Require(shift != shifts.end(), kJournalNoData);
  // Replaces any report still being handed out; JournalReportLine then returns these lines one per
  // call.
  state.journalReport = ShiftLines(*shift, state.lineWidth);
  std::string name =
      common::Utf8ToWin1251(state.model.Name.empty() ? state.config.name : state.model.Name);
  name.resize(kModelNameLength, ' ');
  answer.WriteString(name);
}

void JournalReportLine(TPrinterState& state, TRequest&, TBinStream& answer) {
  // Each call removes the front line, so after the 1 + kOperationTypes lines of a shift, further
  // calls fail until JournalShiftTotals fills the list again.
  Require(!state.journalReport.empty(), kJournalNoData);
  answer.WriteString(common::Utf8ToWin1251(state.journalReport.front()));
  state.journalReport.erase(state.journalReport.begin());
}

}  // namespace emulator
