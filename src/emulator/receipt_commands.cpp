// Receipts: open, registrations, storno, discounts and charges, subtotal, close, cancel, copy.
#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "emulator/print_format.h"
#include "emulator/receipt_operations.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// The largest sum a 5-byte field can carry.
constexpr int64_t kMaxSum = (int64_t{1} << 40) - 1;

// Indexed by receipt type: Sale, Buy, ReturnSale and ReturnBuy register types 0 to 3 in this
// order.
const char* const kReceiptTitles[kOperationTypes] = {"ПРОДАЖА", "ПОКУПКА", "ВОЗВРАТ ПРОДАЖИ",
                                                     "ВОЗВРАТ ПОКУПКИ"};
// Indexed by payment number in ReceiptClose, where index 0 is the cash payment that change comes
// out of.
const char* const kPaymentNames[4] = {"НАЛИЧНЫМИ", "ТИП ОПЛАТЫ 2", "ТИП ОПЛАТЫ 3", "ТИП ОПЛАТЫ 4"};

// A registration: quantity in thousandths, price in kopecks, department, four tax groups, text.
struct TItem {
  int64_t quantity;
  int64_t price;
  uint8_t department;
  std::string taxes;
  std::string text;
  // price * quantity / 1000 rounded half up, in kopecks; ReadItem fills it.
  int64_t amount = 0;
};

TItem ReadItem(TRequest& request, int width) {
  // Braced initialisation evaluates left to right, so the fields are read in protocol order:
  // 5-byte quantity, 5-byte price, department byte, 4 tax bytes, then a 40-byte text.
  TItem item{request.Int(5), request.Int(5), request.Byte(), request.Raw(4), {}};
  item.text = request.Text(40, width);
  Require(item.quantity > 0, kIncorrectParameters);
  Require(item.department >= 1 && item.department <= kDepartments, kDepartmentOutOfRange);
  // Each tax byte is 0, which AddToTaxTurnover skips, or a group number up to kTaxGroups.
  for (char group : item.taxes) Require(group >= 0 && group <= kTaxGroups, kIncorrectParameters);
  // price * quantity / 1000 without overflow: whole units first, then the thousandths.
  const int64_t units = item.quantity / 1000;
  // This bound keeps units * price from overflowing before it is formed.
  Require(units == 0 || item.price <= kMaxSum / units, kReceiptSumOverflow);
  // Example: quantity 1500 and price 1234 give 1 * 1234 plus (500 * 1234 + 500) / 1000 = 617, an
  // amount of 1851.
  item.amount = units * item.price + ((item.quantity % 1000) * item.price + 500) / 1000;
  Require(item.amount <= kMaxSum, kReceiptSumOverflow);
  return item;
}

std::vector<std::string> ItemLines(const TItem& item, int width) {
  std::vector<std::string> lines;
  if (!item.text.empty()) lines.push_back(item.text);
  // For the example above the line reads "1.500 X 12.34" at the left and "=18.51" at the right.
  lines.push_back(FormatLine(FormatQuantity(item.quantity) + " X " + FormatAmount(item.price),
                             "=" + FormatAmount(item.amount), width));
  return lines;
}

// Goods count once towards each tax group named among their four taxes.
void AddToTaxTurnover(TRegisters& registers, const TItem& item, int64_t sign) {
  // Indexed by group number with slot 0 unused, so a group named twice among the four counts once.
  bool counted[kTaxGroups + 1] = {};
  for (char group : item.taxes) {
    if (group == 0 || counted[static_cast<int>(group)]) continue;
    counted[static_cast<int>(group)] = true;
    int64_t& turnover = registers.cash[cash::kReceiptTaxTurnover + group - 1];
    // A turnover never goes below zero, so a storno larger than what a group took leaves it at 0.
    turnover = std::max<int64_t>(0, turnover + sign * item.amount);
  }
}

// Closes the open receipt after its last lines: the paper moves on (a slip stays for EjectSlip)
// and, when it was paid, the receipt is kept for its copy.
void FinishDocument(TPrinterState& state, bool paid) {
  if (paid) state.lastReceipt = std::move(state.receiptLines);
  // A moved-from vector is only valid, not necessarily empty; clear makes it empty.
  state.receiptLines.clear();
  state.receiptType.reset();
  state.receiptOperations = 0;
  const bool onSlip = state.slipDocument;
  state.slipDocument = false;
  // The feed lines print after receiptType is reset, so they are not kept for the copy and go to
  // the receipt station.
  if (!onSlip) state.Print(state.DocumentEnd());
}

void Adjust(TPrinterState& state, TRequest& request, TBinStream& answer, bool discount,
            bool storno) {
  // With no receipt open this refuses before any parameter is read.
  OpenReceiptType(state);
  const int64_t amount = request.Int(5);
  // Skips the 4 bytes that follow the amount.
  request.Raw(4);
  AdjustReceipt(state, amount, request.Text(40, state.lineWidth), discount, storno);
  answer.WriteByte(state.operatorNumber);
}

}  // namespace

uint8_t OpenReceiptType(const TPrinterState& state) {
  Require(state.receiptType.has_value(), kReceiptIsClosed);
  return *state.receiptType;
}

void OpenDocument(TPrinterState& state, uint8_t type, bool onSlip) {
  // Every check runs before any state changes, so a refused open leaves the printer as it was.
  RequireNoDocument(state);
  Require(type < kOperationTypes, kIncorrectParameters);
  std::vector<std::string> lines = state.HeaderLines();
  lines.push_back(
      FormatLine(state.tables.TextValue(kOperatorsTable, state.operatorNumber, 1),
                 "№" + std::to_string(state.registers.counters[counter::kDocumentNumber] + 1),
                 state.lineWidth));
  // The type check above keeps this index within kReceiptTitles.
  lines.push_back(CenterLine(kReceiptTitles[type], state.lineWidth));
  state.shiftOpen = true;  // the first receipt of a shift opens it
  state.receiptType = type;
  state.slipDocument = onSlip;
  state.receiptOperations = 0;
  state.receiptLines.clear();
  state.registers.ClearReceipt();
  // Printed after receiptType and slipDocument are set, so the header is kept for the copy and
  // goes to the slip when the document is on it.
  state.Print(lines);
}

void RegisterItem(TPrinterState& state, TRequest& request, uint8_t type) {
  // With no receipt open the answer is kReceiptIsClosed; a receipt of another type gives
  // kInvalidInReceiptOfThisType.
  Require(OpenReceiptType(state) == type, kInvalidInReceiptOfThisType);
  const TItem item = ReadItem(request, state.lineWidth);
  // The whole receipt, not only this item, must stay within a 5-byte sum.
  Require(state.registers.ReceiptTotal(type) + item.amount <= kMaxSum, kReceiptSumOverflow);
  state.registers.cash[DepartmentRegister(cash::kReceiptSales, item.department, type)] +=
      item.amount;
  AddToTaxTurnover(state.registers, item, 1);
  ++state.receiptOperations;
  state.Print(ItemLines(item, state.lineWidth));
}

void AdjustReceipt(TPrinterState& state, int64_t amount, const std::string& text, bool discount,
                   bool storno) {
  const uint8_t type = OpenReceiptType(state);
  const int64_t total = state.registers.ReceiptTotal(type);
  int64_t& adjustments =
      state.registers.cash[(discount ? cash::kReceiptDiscounts : cash::kReceiptCharges) + type];
  // What the receipt total does: a discount and the storno of a charge lower it.
  const bool lowers = discount != storno;
  // A storno cannot take back more than the discounts or charges given so far in this receipt.
  if (storno) Require(amount <= adjustments, discount ? kNegativeDiscountSum : kNegativeChargeSum);
  if (lowers) {
    Require(amount <= total, discount ? kDiscountLargerThanReceipt : kNegativeReceiptSum);
  } else {
    Require(total + amount <= kMaxSum, kReceiptSumOverflow);
  }
  // Checks all come first, so a refused adjustment changes no register.
  adjustments += storno ? -amount : amount;
  ++state.receiptOperations;
  std::vector<std::string> lines;
  if (!text.empty()) lines.push_back(text);
  const std::string name =
      std::string(storno ? "СТОРНО " : "") +
      (discount ? (storno ? "СКИДКИ" : "СКИДКА") : (storno ? "НАДБАВКИ" : "НАДБАВКА"));
  lines.push_back(FormatLine(name, "=" + FormatAmount(amount), state.lineWidth));
  state.Print(lines);
}

void OpenReceipt(TPrinterState& state, TRequest& request, TBinStream& answer) {
  OpenDocument(state, request.Byte(), false);
  answer.WriteByte(state.operatorNumber);
}

void Sale(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RegisterItem(state, request, 0);
  answer.WriteByte(state.operatorNumber);
}

void Buy(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RegisterItem(state, request, 1);
  answer.WriteByte(state.operatorNumber);
}

void ReturnSale(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RegisterItem(state, request, 2);
  answer.WriteByte(state.operatorNumber);
}

void ReturnBuy(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RegisterItem(state, request, 3);
  answer.WriteByte(state.operatorNumber);
}

void Storno(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = OpenReceiptType(state);
  const TItem item = ReadItem(request, state.lineWidth);
  int64_t& departmentSum =
      state.registers.cash[DepartmentRegister(cash::kReceiptSales, item.department, type)];
  // The department of the item must hold at least the amount taken back.
  Require(departmentSum >= item.amount, kDepartmentSumLessThanVoid);
  // What is left must still cover the discounts given.
  Require(state.registers.ReceiptTotal(type) >= item.amount, kNegativeReceiptSum);
  departmentSum -= item.amount;
  AddToTaxTurnover(state.registers, item, -1);
  ++state.receiptOperations;
  std::vector<std::string> lines{"СТОРНО"};
  for (auto& line : ItemLines(item, state.lineWidth)) lines.push_back(line);
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
}

void ReceiptDiscount(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Adjust(state, request, answer, true, false);
}

void ReceiptCharge(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Adjust(state, request, answer, false, false);
}

void ReceiptStornoDiscount(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Adjust(state, request, answer, true, true);
}

void ReceiptStornoCharge(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Adjust(state, request, answer, false, true);
}

void Subtotal(TPrinterState& state, TRequest&, TBinStream& answer) {
  const uint8_t type = OpenReceiptType(state);
  answer.WriteByte(state.operatorNumber);
  answer.WriteInt(5, state.registers.ReceiptTotal(type));
}

void ReceiptClose(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = OpenReceiptType(state);
  int64_t payments[4];
  for (auto& payment : payments) payment = request.Int(5);
  const uint16_t discountHundredths = request.Word();  // hundredths of a percent
  request.Raw(4);
  const std::string text = request.Text(40, state.lineWidth);

  Require(discountHundredths <= 9999, kIncorrectParameters);
  const int64_t subtotal = state.registers.ReceiptTotal(type);
  // Rounded half up to the kopeck: a subtotal of 1851 with 1000 hundredths (10%) gives (1851000 +
  // 5000) / 10000 = 185, so the total is 1666.
  const int64_t discount = (subtotal * discountHundredths + 5000) / 10000;
  const int64_t total = subtotal - discount;
  const int64_t cashless = payments[1] + payments[2] + payments[3];
  Require(payments[0] + cashless >= total, kPaymentsLessThanReceipt);
  // Cashless payments may not exceed the total, so change comes only out of cash: 2000 in cash on
  // a total of 1666 gives change 334 and keeps 1666.
  Require(cashless <= total, kCashlessLargerThanReceipt);
  const int64_t change = payments[0] + cashless - total;
  const int64_t cash = payments[0] - change;
  // Sales and returned buys take money in; buys and returned sales pay it out of the drawer.
  const bool takesMoney = type == 0 || type == 3;
  int64_t& drawer = state.registers.cash[cash::kCashInDrawer];
  // Paying out needs the drawer to hold the cash part.
  Require(takesMoney || drawer >= cash, kNoCash);

  // Every check is above this point, so a refused close leaves the registers and the open receipt
  // untouched.
  state.registers.cash[cash::kReceiptDiscounts + type] += discount;
  state.registers.AddReceiptToShift(type);
  drawer += takesMoney ? cash : -cash;
  // Only sales add to the shift's payment registers.
  if (type == 0) {
    state.registers.cash[cash::kShiftPayments] += cash;
    for (int i = 1; i < 4; ++i) state.registers.cash[cash::kShiftPayments + i] += payments[i];
  }
  ++state.registers.counters[counter::kShiftReceipts + type];
  // The number is counted here and in ReceiptCancel; OpenDocument only shows the next one.
  const uint16_t number = ++state.registers.counters[counter::kDocumentNumber];
  state.lastDocument = {total, state.clock.Now(), number, type};

  std::vector<std::string> lines;
  if (discount > 0) {
    // FormatAmount of hundredths prints the percentage with two decimals, so 1000 gives "10.00".
    lines.push_back(FormatLine("СКИДКА " + FormatAmount(discountHundredths) + "%",
                               "=" + FormatAmount(discount), state.lineWidth));
  }
  if (!text.empty()) lines.push_back(text);
  lines.push_back(FormatLine("ИТОГ", "=" + FormatAmount(total), state.lineWidth));
  for (int i = 0; i < 4; ++i) {
    if (payments[i] != 0)
      lines.push_back(
          FormatLine(kPaymentNames[i], "=" + FormatAmount(payments[i]), state.lineWidth));
  }
  if (change > 0) lines.push_back(FormatLine("СДАЧА", "=" + FormatAmount(change), state.lineWidth));
  state.Print(lines);
  // The closing lines print while the receipt is still open, so they are kept for the copy before
  // FinishDocument feeds the paper.
  FinishDocument(state, true);
  answer.WriteByte(state.operatorNumber);
  answer.WriteInt(5, change);
}

void ReceiptCancel(TPrinterState& state, TRequest&, TBinStream& answer) {
  OpenReceiptType(state);
  state.registers.ClearReceipt();
  ++state.registers.counters[counter::kShiftCancelled];
  // A cancelled receipt uses up a document number too.
  ++state.registers.counters[counter::kDocumentNumber];
  state.Print({CenterLine("ЧЕК АННУЛИРОВАН", state.lineWidth)});
  // Unpaid, so lastReceipt stays the previous paid receipt.
  FinishDocument(state, false);
  answer.WriteByte(state.operatorNumber);
}

void PrintReceiptCopy(TPrinterState& state, TRequest&, TBinStream& answer) {
  RequireNoDocument(state);
  Require(!state.lastReceipt.empty(), kNoDocumentToRepeat);
  std::vector<std::string> lines{CenterLine("КОПИЯ", state.lineWidth)};
  lines.insert(lines.end(), state.lastReceipt.begin(), state.lastReceipt.end());
  lines.push_back(CenterLine("КОПИЯ", state.lineWidth));
  // The copy gets its own feed lines, since the kept lines stop before DocumentEnd.
  for (auto& line : state.DocumentEnd()) lines.push_back(line);
  // No receipt is open here, so the copy's lines are not kept for a further copy.
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
}

}  // namespace emulator
