// Shift reports and cash in or out of the drawer.
#include "emulator/command_table.h"
#include "emulator/print_format.h"
#include "emulator/result_codes.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

const char* const kOperationNames[kOperationTypes] = {"ПРОДАЖИ", "ПОКУПКИ", "ВОЗВРАТЫ ПРОДАЖ",
                                                      "ВОЗВРАТЫ ПОКУПОК"};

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

void MoveCash(TPrinterState& state, TRequest& request, TBinStream& answer, bool in) {
  const int64_t amount = request.Int(5);
  Require(!state.receiptType, kReceiptIsOpened);
  Require(amount > 0, kIncorrectParameters);
  int64_t& drawer = state.registers.cash[cash::kCashInDrawer];
  Require(in || drawer >= amount, kNoCash);
  drawer += in ? amount : -amount;
  state.registers.cash[in ? cash::kShiftCashIn : cash::kShiftCashOut] += amount;
  ++state.registers.counters[in ? counter::kShiftCashIns : counter::kShiftCashOuts];
  const uint16_t document = ++state.registers.counters[counter::kDocumentNumber];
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
  Require(!state.receiptType, kReceiptIsOpened);
  std::vector<std::string> lines = ShiftReport(state, "ОТЧЕТ БЕЗ ГАШЕНИЯ");
  Append(lines, state.DocumentEnd());
  ++state.registers.counters[counter::kDocumentNumber];
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
}

void ZReport(TPrinterState& state, TRequest&, TBinStream& answer) {
  Require(!state.receiptType, kReceiptIsOpened);
  Require(state.shiftOpen, kDayIsClosed);
  std::vector<std::string> lines = ShiftReport(state, "ОТЧЕТ С ГАШЕНИЕМ");
  lines.push_back(CenterLine("СМЕНА ЗАКРЫТА", state.lineWidth));
  Append(lines, state.DocumentEnd());
  state.registers.ClearShift();
  ++state.registers.counters[counter::kClosedShifts];
  ++state.registers.counters[counter::kDocumentNumber];
  state.shiftOpen = false;
  // The printer stays in its report mode until the last line is out.
  state.Print(lines, true);
  answer.WriteByte(state.operatorNumber);
}

void CashIn(TPrinterState& state, TRequest& request, TBinStream& answer) {
  MoveCash(state, request, answer, true);
}

void CashOut(TPrinterState& state, TRequest& request, TBinStream& answer) {
  MoveCash(state, request, answer, false);
}

}  // namespace emulator
