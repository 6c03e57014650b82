// The fiscal memory: serial number, fiscalizations, the shift records and their reports.
#include <algorithm>

#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "emulator/print_format.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// The largest value with 14 decimal digits. SetLongSerial reads seven bytes and refuses anything
// above this.
constexpr int64_t kMaxLongSerial = 99999999999999;
// Indexed by operation type t, in the same order as the totals arrays of TShiftRecord.
const char* const kTotalNames[kOperationTypes] = {"ПРОДАЖИ", "ПОКУПКИ", "ВОЗВРАТЫ ПРОДАЖ",
                                                  "ВОЗВРАТЫ ПОКУПОК"};

// A second store is refused. Only InitFiscalMemory, which clears serial, allows a new one.
void StoreSerial(TPrinterState& state, int64_t serial) {
  Require(!state.fiscalMemory.serial, kSerialAlreadyEntered);
  state.fiscalMemory.serial = serial;
}

// Fiscalization and the registrations after it; the answer is the registration's number, the
// registrations left, the last shift closed before it and its date.
void Register(TPrinterState& state, uint32_t password, int64_t registrationNumber,
              int64_t taxpayerId, TBinStream& answer) {
  // Every check comes before push_back, so a refused registration leaves the fiscal memory
  // unchanged.
  RequireAdministrator(state);
  RequireShiftClosed(state);
  TFiscalMemory& memory = state.fiscalMemory;
  Require(memory.serial.has_value(), kSerialNotAssigned);
  Require(registrationNumber > 0 && taxpayerId > 0, kIncorrectParameters);
  // The limit is 16 records. Starting from Factory's single record, a new fiscalization makes the
  // size 2 and the answer 2 and 14.
  Require(memory.registrations.size() < TFiscalMemory::kMaxRegistrations, kFiscalAreaOverflow);
  const TDate today = state.clock.Now().date;
  memory.registrations.push_back(
      {password, registrationNumber, taxpayerId, memory.LastShift(), today});
  ++state.registers.counters[counter::kDocumentNumber];

  const int width = state.lineWidth;
  std::vector<std::string> lines{
      CenterLine(memory.registrations.size() == 1 ? "ФИСКАЛИЗАЦИЯ" : "ПЕРЕРЕГИСТРАЦИЯ", width),
      FormatLine("ЗН ККТ", std::to_string(*memory.serial), width),
      FormatLine("РНМ", std::to_string(registrationNumber), width),
      FormatLine("ИНН", std::to_string(taxpayerId), width),
      FormatLine("ДАТА", DateText(today), width)};
  for (auto& line : state.DocumentEnd()) lines.push_back(line);
  state.Print(lines);

  answer.WriteByte(static_cast<uint8_t>(memory.registrations.size()));
  answer.WriteByte(
      static_cast<uint8_t>(TFiscalMemory::kMaxRegistrations - memory.registrations.size()));
  answer.WriteInt(2, memory.LastShift());
  answer.WriteString(DateToBytes(today));
}

// A report of the shift records selected: their sums, and each shift too in the full report.
// The answer names the first and the last shift reported.
void FiscalReport(TPrinterState& state, uint8_t type, const std::vector<TShiftRecord>& shifts,
                  TBinStream& answer) {
  // Type 0 gives the short report with totals only; type 1 also lists each shift's nonzero sums.
  Require(type <= 1, kIncorrectParameters);
  RequireNoDocument(state);
  // An empty selection is refused before any line is built or the counter changes.
  Require(!shifts.empty(), kNoFiscalData);
  const int width = state.lineWidth;
  const TShiftRecord& first = shifts.front();
  const TShiftRecord& last = shifts.back();
  std::vector<std::string> lines{
      CenterLine("ФИСКАЛЬНЫЙ ОТЧЕТ", width),
      CenterLine(type == 1 ? "ПОЛНЫЙ" : "СОКРАЩЕННЫЙ", width),
      FormatLine("СМЕНЫ", std::to_string(first.number) + "-" + std::to_string(last.number), width),
      FormatLine("ДАТЫ", DateText(first.date) + "-" + DateText(last.date), width)};
  std::array<int64_t, kOperationTypes> totals{};
  for (const TShiftRecord& shift : shifts) {
    if (type == 1) {
      lines.push_back(
          FormatLine("СМЕНА " + std::to_string(shift.number), DateText(shift.date), width));
    }
    for (int t = 0; t < kOperationTypes; ++t) {
      totals[t] += shift.totals[t];
      if (type == 1 && shift.totals[t] != 0) {
        lines.push_back(FormatLine(kTotalNames[t], "=" + FormatAmount(shift.totals[t]), width));
      }
    }
  }
  lines.push_back(CenterLine("ИТОГО", width));
  for (int t = 0; t < kOperationTypes; ++t) {
    lines.push_back(FormatLine(kTotalNames[t], "=" + FormatAmount(totals[t]), width));
  }
  for (auto& line : state.DocumentEnd()) lines.push_back(line);
  // The counter rises only once every check has passed. Printing in kModeFiscalReport lets
  // InterruptReport drop this report.
  ++state.registers.counters[counter::kDocumentNumber];
  state.Print(lines, kModeFiscalReport);

  answer.WriteString(DateToBytes(first.date));
  answer.WriteString(DateToBytes(last.date));
  answer.WriteInt(2, first.number);
  answer.WriteInt(2, last.number);
}

// Copies the matching records in stored order, so FiscalReport's first and last are the first and
// last matches as stored.
template <typename TPredicate>
std::vector<TShiftRecord> SelectShifts(const TFiscalMemory& memory, TPredicate selected) {
  std::vector<TShiftRecord> shifts;
  std::copy_if(memory.shifts.begin(), memory.shifts.end(), std::back_inserter(shifts), selected);
  return shifts;
}

}  // namespace

void SetLongSerial(TPrinterState& state, TRequest& request, TBinStream&) {
  const int64_t serial = request.Int(7);
  // Refuses values over 14 digits before StoreSerial can record them.
  Require(serial <= kMaxLongSerial, kIncorrectParameters);
  StoreSerial(state, serial);
}

void WriteSerial(TPrinterState& state, TRequest& request, TBinStream&) {
  // A four-byte serial has no range check beyond its width; only the once-only rule applies.
  StoreSerial(state, request.Int(4));
}

void GetLongSerial(TPrinterState& state, TRequest&, TBinStream& answer) {
  const TFiscalMemory& memory = state.fiscalMemory;
  answer.WriteByte(state.operatorNumber);
  // A missing serial or an unfiscalized memory each answers 0.
  answer.WriteInt(7, memory.serial.value_or(0));
  answer.WriteInt(7, memory.Fiscalized() ? memory.registrations.back().registrationNumber : 0);
}

void Fiscalization(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const auto password = static_cast<uint32_t>(request.Int(4));
  const int64_t registrationNumber = request.Int(4);
  const int64_t taxpayerId = request.Int(4);
  Register(state, password, registrationNumber, taxpayerId, answer);
}

void LongFiscalization(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const auto password = static_cast<uint32_t>(request.Int(4));
  const int64_t registrationNumber = request.Int(7);
  const int64_t taxpayerId = request.Int(6);
  Register(state, password, registrationNumber, taxpayerId, answer);
}

// Resets to an empty memory rather than to Factory(), so the serial can be entered again and
// Fiscalized() becomes false.
void InitFiscalMemory(TPrinterState& state, TRequest&, TBinStream&) {
  RequireShiftClosed(state);
  state.fiscalMemory = TFiscalMemory{};
  state.registers.counters[counter::kClosedShifts] = 0;
}

void ReadFiscalTotals(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = request.Byte();  // 0: every record, 1: since the last fiscalization
  Require(type <= 1, kIncorrectParameters);
  const TFiscalMemory& memory = state.fiscalMemory;
  // If the last registration's lastShift is 5, type 1 sums shifts 6 and up. Without any
  // registration, type 1 sums every shift, the same as type 0.
  const uint16_t after =
      type == 1 && memory.Fiscalized() ? memory.registrations.back().lastShift : 0;
  std::array<int64_t, kOperationTypes> totals{};
  for (const TShiftRecord& shift : memory.shifts) {
    if (shift.number <= after) continue;
    for (int t = 0; t < kOperationTypes; ++t) totals[t] += shift.totals[t];
  }
  answer.WriteByte(state.operatorNumber);
  // The first operation type's sum takes eight bytes; the other three take six each.
  answer.WriteInt(8, totals[0]);
  for (int t = 1; t < kOperationTypes; ++t) answer.WriteInt(6, totals[t]);
}

void ReadLastRecordDate(TPrinterState& state, TRequest&, TBinStream& answer) {
  const TFiscalMemory& memory = state.fiscalMemory;
  const auto date = memory.LastRecordDate();
  Require(date.has_value(), kNoFiscalData);
  // A fiscalization is the last record unless a shift was closed after it.
  const bool shiftLast =
      !memory.shifts.empty() &&
      (!memory.Fiscalized() || memory.LastShift() > memory.registrations.back().lastShift);
  answer.WriteByte(state.operatorNumber);
  answer.WriteByte(shiftLast ? 1 : 0);
  answer.WriteString(DateToBytes(*date));
}

void ReadShiftRange(TPrinterState& state, TRequest&, TBinStream& answer) {
  const auto& shifts = state.fiscalMemory.shifts;
  Require(!shifts.empty(), kNoFiscalData);
  answer.WriteString(DateToBytes(shifts.front().date));
  answer.WriteString(DateToBytes(shifts.back().date));
  answer.WriteInt(2, shifts.front().number);
  answer.WriteInt(2, shifts.back().number);
}

void FiscalReportByDates(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = request.Byte();
  const TDate first = DateFromBytes(request.Raw(3));
  const TDate last = DateFromBytes(request.Raw(3));
  Require(IsValidDate(first) && IsValidDate(last), kInvalidDate);
  // Both dates are inclusive, so first equal to last selects a single day.
  Require(first <= last, kFirstDateAfterLast);
  FiscalReport(
      state, type,
      SelectShifts(state.fiscalMemory,
                   [&](const TShiftRecord& s) { return s.date >= first && s.date <= last; }),
      answer);
}

void FiscalReportByShifts(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = request.Byte();
  const uint16_t first = request.Word();
  const uint16_t last = request.Word();
  // Inclusive on both ends; first equal to last reports one shift.
  Require(first <= last, kFirstShiftAfterLast);
  FiscalReport(
      state, type,
      SelectShifts(state.fiscalMemory,
                   [&](const TShiftRecord& s) { return s.number >= first && s.number <= last; }),
      answer);
}

void InterruptReport(TPrinterState& state, TRequest&, TBinStream&) {
  // Only a fiscal report that is printing gets dropped; it ends with an interruption notice and
  // the document end.
  if (state.mechanism.DropReport(kModeFiscalReport)) {
    std::vector<std::string> lines{CenterLine("ОТЧЕТ ПРЕРВАН", state.lineWidth)};
    for (auto& line : state.DocumentEnd()) lines.push_back(line);
    state.Print(lines);
    return;
  }
  // The shift's closing goes to the end; with no report printing there is nothing to stop.
  Require(state.mechanism.ReportMode() != kModeLongReport, kZReportNotInterruptable);
}

void ReadRegistration(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t number = request.Byte();
  const auto& registrations = state.fiscalMemory.registrations;
  // Numbers are 1-based: 0 and anything past the count are refused.
  Require(number >= 1 && number <= registrations.size(), kIncorrectParameters);
  const TRegistration& registration = registrations[number - 1];
  answer.WriteInt(4, registration.password);
  answer.WriteInt(5, registration.registrationNumber);
  answer.WriteInt(6, registration.taxpayerId);
  answer.WriteInt(2, registration.lastShift);
  answer.WriteString(DateToBytes(registration.date));
}

}  // namespace emulator
