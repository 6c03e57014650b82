// Shift reports, clearings and cash in or out of the drawer.
#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "emulator/print_format.h"
#include "emulator/result_codes.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// Indexed by operation type, so the order must follow sale, buy, return of a sale, return of a
// buy.
const char* const kOperationNames[kOperationTypes] = {"ПРОДАЖИ", "ПОКУПКИ", "ВОЗВРАТЫ ПРОДАЖ",
                                                      "ВОЗВРАТЫ ПОКУПОК"};

// Builds the body shared by the X and Z reports from the shift blocks without changing them. Each
// type's line shows its department sales alone with its closed-receipt count, while discounts and
// charges are summed over all four types into one line each. The shift number is the closed-shift
// count plus one, the shift in progress.
std::vector<std::string> ShiftReport(const TPrinterState& state, const std::string& title) {
  const TRegisters& r = state.registers;
  std::vector<std::string> lines{
      CenterLine(title, state.lineWidth),
      FormatLine("СМЕНА", std::to_string(r.counters[counter::kClosedShifts] + 1), state.lineWidth)};
  int64_t discounts = 0;
  int64_t charges = 0;
  for (int type = 0; type < kOperationTypes; ++type) {
    int64_t sum = 0;
    for (int department = 1; department <= kDepartments; ++department) {
      sum += r.cash[DepartmentRegister(cash::kShiftSales, department, type)];
    }
    lines.push_back(FormatLine(std::string(kOperationNames[type]) + " " +
                                   std::to_string(r.counters[counter::kShiftReceipts + type]),
                               "=" + FormatAmount(sum), state.lineWidth));
    discounts += r.cash[cash::kShiftDiscounts + type];
    charges += r.cash[cash::kShiftCharges + type];
  }
  lines.push_back(FormatLine("СКИДКИ", "=" + FormatAmount(discounts), state.lineWidth));
  lines.push_back(FormatLine("НАДБАВКИ", "=" + FormatAmount(charges), state.lineWidth));
  lines.push_back(
      FormatLine("ВНЕСЕНИЯ", "=" + FormatAmount(r.cash[cash::kShiftCashIn]), state.lineWidth));
  lines.push_back(
      FormatLine("ВЫПЛАТЫ", "=" + FormatAmount(r.cash[cash::kShiftCashOut]), state.lineWidth));
  lines.push_back(FormatLine(
      "АННУЛИРОВАНО ЧЕКОВ", std::to_string(r.counters[counter::kShiftCancelled]), state.lineWidth));
  lines.push_back(FormatLine("НАЛИЧНОСТЬ В КАССЕ", "=" + FormatAmount(r.cash[cash::kCashInDrawer]),
                             state.lineWidth));
  return lines;
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// A report that leaves the registers as they are: its lines, the document's end, its number.
void PrintReport(TPrinterState& state, std::vector<std::string> lines) {
  // Refuses before the document number moves, so a refused report leaves every counter as it was.
  RequireNoDocument(state);
  Append(lines, state.DocumentEnd());
  ++state.registers.counters[counter::kDocumentNumber];
  state.Print(lines);
}

// The Z report's record for the fiscal memory: per operation type the goods with their charges
// less their discounts, and the receipts closed.
TShiftRecord ShiftRecord(const TPrinterState& state) {
  const TRegisters& r = state.registers;
  TShiftRecord record;
  // Matches the number the report prints, since the closed-shift counter is raised only after this
  // record is taken.
  record.number = static_cast<uint16_t>(r.counters[counter::kClosedShifts] + 1);
  record.date = state.clock.Now().date;
  for (int type = 0; type < kOperationTypes; ++type) {
    // Unlike the printed report, discounts and charges are netted into each type's total here:
    // charges 50, discounts 20 and department sales 1000 give 1030.
    int64_t total = r.cash[cash::kShiftCharges + type] - r.cash[cash::kShiftDiscounts + type];
    for (int department = 1; department <= kDepartments; ++department) {
      total += r.cash[DepartmentRegister(cash::kShiftSales, department, type)];
    }
    record.totals[type] = total;
    record.receipts[type] = r.counters[counter::kShiftReceipts + type];
  }
  return record;
}

void MoveCash(TPrinterState& state, TRequest& request, TBinStream& answer, bool in) {
  // A 5-byte integer in kopecks, like the other cash sums.
  const int64_t amount = request.Int(5);
  RequireNoDocument(state);
  Require(amount > 0, kIncorrectParameters);
  int64_t& drawer = state.registers.cash[cash::kCashInDrawer];
  // Every check comes before the first change, as ERefused requires; only a payout is bounded by
  // the drawer: with 1000 in it, an outflow of 1500 is refused with kNoCash while an inflow of any
  // positive amount passes.
  Require(in || drawer >= amount, kNoCash);
  drawer += in ? amount : -amount;
  state.registers.cash[in ? cash::kShiftCashIn : cash::kShiftCashOut] += amount;
  ++state.registers.counters[in ? counter::kShiftCashIns : counter::kShiftCashOuts];
  // The new document number is printed on the slip and also returned in the answer as two bytes.
  const uint16_t document = ++state.registers.counters[counter::kDocumentNumber];
  // A cash movement opens the shift, so a Z report may follow even without any receipt.
  state.shiftOpen = true;
  std::vector<std::string> lines{
      CenterLine(in ? "ВНЕСЕНИЕ" : "ВЫПЛАТА", state.lineWidth),
      FormatLine("№" + std::to_string(document), "=" + FormatAmount(amount), state.lineWidth)};
  Append(lines, state.DocumentEnd());
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
  answer.WriteInt(2, document);
}

}  // namespace

void XReport(TPrinterState& state, TRequest&, TBinStream& answer) {
  PrintReport(state, ShiftReport(state, "ОТЧЕТ БЕЗ ГАШЕНИЯ"));
  answer.WriteByte(state.operatorNumber);
}

void ZReport(TPrinterState& state, TRequest&, TBinStream& answer) {
  // All checks run first: the shift must be open and the fiscal memory must have room for one more
  // shift record.
  RequireNoDocument(state);
  Require(state.shiftOpen, kDayIsClosed);
  TFiscalMemory& memory = state.fiscalMemory;
  Require(memory.shifts.size() < TFiscalMemory::kMaxShifts, kFiscalMemoryOverflow);
  // The report body and the fiscal record are both taken before ClearShift, since both read the
  // shift blocks it zeroes.
  std::vector<std::string> lines = ShiftReport(state, "ОТЧЕТ С ГАШЕНИЕМ");
  lines.push_back(CenterLine("СМЕНА ЗАКРЫТА", state.lineWidth));
  Append(lines, state.DocumentEnd());
  memory.shifts.push_back(ShiftRecord(state));
  state.registers.ClearShift();
  ++state.registers.counters[counter::kClosedShifts];
  ++state.registers.counters[counter::kDocumentNumber];
  state.shiftOpen = false;
  // The printer stays in its report mode until the last line is out.
  state.Print(lines, kModeLongReport);
  answer.WriteByte(state.operatorNumber);
}

void DepartmentReport(TPrinterState& state, TRequest&, TBinStream& answer) {
  const int width = state.lineWidth;
  const TRegisters& r = state.registers;
  std::vector<std::string> lines{CenterLine("ОТЧЕТ ПО СЕКЦИЯМ", width)};
  for (int department = 1; department <= kDepartments; ++department) {
    std::vector<std::string> sums;
    for (int type = 0; type < kOperationTypes; ++type) {
      const int64_t sum = r.cash[DepartmentRegister(cash::kShiftSales, department, type)];
      if (sum != 0)
        sums.push_back(FormatLine(kOperationNames[type], "=" + FormatAmount(sum), width));
    }
    // Departments with no turnover of any type print nothing, not even their heading.
    if (sums.empty()) continue;
    lines.push_back("СЕКЦИЯ " + std::to_string(department));
    Append(lines, sums);
  }
  // Only the title line is present, so no department had turnover.
  if (lines.size() == 1) lines.push_back(CenterLine("ОБОРОТОВ НЕТ", width));
  PrintReport(state, lines);
  answer.WriteByte(state.operatorNumber);
}

void TaxReport(TPrinterState& state, TRequest&, TBinStream& answer) {
  const int width = state.lineWidth;
  std::vector<std::string> lines{CenterLine("ОТЧЕТ ПО НАЛОГАМ", width)};
  for (int group = 1; group <= kTaxGroups; ++group) {
    // Group n is register kShiftTaxTurnover + n - 1, so group 1 is register 197; only sale
    // receipts add to these.
    lines.push_back(FormatLine(
        "ОБОРОТ ПО НАЛОГУ " + std::to_string(group),
        "=" + FormatAmount(state.registers.cash[cash::kShiftTaxTurnover + group - 1]), width));
  }
  PrintReport(state, lines);
  answer.WriteByte(state.operatorNumber);
}

void OperatingRegisterReport(TPrinterState& state, TRequest&, TBinStream& answer) {
  std::vector<std::string> lines{CenterLine("ОПЕРАЦИОННЫЕ РЕГИСТРЫ", state.lineWidth)};
  for (size_t n = 0; n < state.registers.counters.size(); ++n) {
    // Only non-zero counters are listed; PrintReport raises the document number after these lines
    // are built, so the listed document number is the one from before this report.
    if (state.registers.counters[n] == 0) continue;
    lines.push_back(FormatLine("РЕГИСТР " + std::to_string(n),
                               std::to_string(state.registers.counters[n]), state.lineWidth));
  }
  PrintReport(state, lines);
  answer.WriteByte(state.operatorNumber);
}

void ResetTotalizers(TPrinterState& state, TRequest&, TBinStream&) {
  RequireAdministrator(state);
  RequireShiftClosed(state);
  // Every sum goes; the numbering of documents and shifts goes on.
  TRegisters& r = state.registers;
  // The document and shift numbers are saved across the reset of the whole register set, which
  // zeroes the drawer as well.
  const uint16_t documents = r.counters[counter::kDocumentNumber];
  const uint16_t shifts = r.counters[counter::kClosedShifts];
  r = TRegisters{};
  r.counters[counter::kDocumentNumber] = documents;
  r.counters[counter::kClosedShifts] = shifts;
}

void CashIn(TPrinterState& state, TRequest& request, TBinStream& answer) {
  MoveCash(state, request, answer, true);
}

void CashOut(TPrinterState& state, TRequest& request, TBinStream& answer) {
  MoveCash(state, request, answer, false);
}

}  // namespace emulator
