// Receipts: open, registrations, storno, discounts and charges, subtotal, close, cancel.
#include "emulator/command_table.h"
#include "emulator/print_format.h"
#include "emulator/result_codes.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// The largest sum a 5-byte field can carry.
constexpr int64_t kMaxSum = (int64_t{1} << 40) - 1;

const char* const kReceiptTitles[kOperationTypes] = {"ПРОДАЖА", "ПОКУПКА", "ВОЗВРАТ ПРОДАЖИ",
                                                     "ВОЗВРАТ ПОКУПКИ"};
const char* const kPaymentNames[4] = {"НАЛИЧНЫМИ", "ТИП ОПЛАТЫ 2", "ТИП ОПЛАТЫ 3", "ТИП ОПЛАТЫ 4"};

uint8_t OpenReceiptType(const TPrinterState& state) {
  Require(state.receiptType.has_value(), kReceiptIsClosed);
  return *state.receiptType;
}

// A registration: quantity in thousandths, price in kopecks, department, four taxes, text.
struct TItem {
  int64_t quantity;
  int64_t price;
  uint8_t department;
  std::string text;
  int64_t amount = 0;
};

TItem ReadItem(TRequest& request, int width) {
  TItem item{request.Int(5), request.Int(5), request.Byte(), {}};
  request.Raw(4);  // taxes are printed by real firmware only
  item.text = request.Text(40, width);
  Require(item.quantity > 0, kIncorrectParameters);
  Require(item.department >= 1 && item.department <= kDepartments, kDepartmentOutOfRange);
  // price * quantity / 1000 without overflow: whole units first, then the thousandths.
  const int64_t units = item.quantity / 1000;
  Require(units == 0 || item.price <= kMaxSum / units, kReceiptSumOverflow);
  item.amount = units * item.price + ((item.quantity % 1000) * item.price + 500) / 1000;
  Require(item.amount <= kMaxSum, kReceiptSumOverflow);
  return item;
}

std::vector<std::string> ItemLines(const TItem& item, int width) {
  std::vector<std::string> lines;
  if (!item.text.empty()) lines.push_back(item.text);
  lines.push_back(FormatLine(FormatQuantity(item.quantity) + " X " + FormatAmount(item.price),
                             "=" + FormatAmount(item.amount), width));
  return lines;
}

// Sale, buy and the two returns: type is the operation type the receipt must have.
void Register(TPrinterState& state, TRequest& request, TBinStream& answer, uint8_t type) {
  const uint8_t receiptType = OpenReceiptType(state);
  Require(receiptType == type, kInvalidInReceiptOfThisType);
  const TItem item = ReadItem(request, state.lineWidth);
  Require(state.registers.ReceiptTotal(type) + item.amount <= kMaxSum, kReceiptSumOverflow);
  state.registers.cash[DepartmentRegister(cash::kReceiptSales, item.department, type)] +=
      item.amount;
  ++state.receiptOperations;
  state.Print(ItemLines(item, state.lineWidth));
  answer.WriteByte(state.operatorNumber);
}

// A discount or a charge on the whole receipt, or the storno of one: amount, four taxes, text.
void Adjust(TPrinterState& state, TRequest& request, TBinStream& answer, bool discount,
            bool storno) {
  const uint8_t type = OpenReceiptType(state);
  const int64_t amount = request.Int(5);
  request.Raw(4);
  const std::string text = request.Text(40, state.lineWidth);
  const int64_t total = state.registers.ReceiptTotal(type);
  int64_t& adjustments =
      state.registers.cash[(discount ? cash::kReceiptDiscounts : cash::kReceiptCharges) + type];
  // What the receipt total does: a discount and the storno of a charge lower it.
  const bool lowers = discount != storno;
  if (storno) Require(amount <= adjustments, discount ? kNegativeDiscountSum : kNegativeChargeSum);
  if (lowers) {
    Require(amount <= total, discount ? kDiscountLargerThanReceipt : kNegativeReceiptSum);
  } else {
    Require(total + amount <= kMaxSum, kReceiptSumOverflow);
  }
  adjustments += storno ? -amount : amount;
  ++state.receiptOperations;
  std::vector<std::string> lines;
  if (!text.empty()) lines.push_back(text);
  const std::string name =
      std::string(storno ? "СТОРНО " : "") +
      (discount ? (storno ? "СКИДКИ" : "СКИДКА") : (storno ? "НАДБАВКИ" : "НАДБАВКА"));
  lines.push_back(FormatLine(name, "=" + FormatAmount(amount), state.lineWidth));
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
}

}  // namespace

void OpenReceipt(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = request.Byte();
  Require(!state.receiptType, kReceiptIsOpened);
  Require(type < kOperationTypes, kIncorrectParameters);
  std::vector<std::string> lines;
  for (uint16_t row = 1; row <= state.tables.Table(kHeaderTable)->rows; ++row) {
    const std::string text = state.tables.TextValue(kHeaderTable, row, 1);
    if (!text.empty()) lines.push_back(CenterLine(text, state.lineWidth));
  }
  lines.push_back(
      FormatLine(state.tables.TextValue(kOperatorsTable, state.operatorNumber, 1),
                 "№" + std::to_string(state.registers.counters[counter::kDocumentNumber] + 1),
                 state.lineWidth));
  lines.push_back(CenterLine(kReceiptTitles[type], state.lineWidth));
  state.shiftOpen = true;  // the first receipt of a shift opens it
  state.receiptType = type;
  state.receiptOperations = 0;
  state.registers.ClearReceipt();
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
}

void Sale(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Register(state, request, answer, 0);
}

void Buy(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Register(state, request, answer, 1);
}

void ReturnSale(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Register(state, request, answer, 2);
}

void ReturnBuy(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Register(state, request, answer, 3);
}

void Storno(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = OpenReceiptType(state);
  const TItem item = ReadItem(request, state.lineWidth);
  int64_t& departmentSum =
      state.registers.cash[DepartmentRegister(cash::kReceiptSales, item.department, type)];
  Require(departmentSum >= item.amount, kDepartmentSumLessThanVoid);
  // What is left must still cover the discounts given.
  Require(state.registers.ReceiptTotal(type) >= item.amount, kNegativeReceiptSum);
  departmentSum -= item.amount;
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
  const int64_t discount = (subtotal * discountHundredths + 5000) / 10000;
  const int64_t total = subtotal - discount;
  const int64_t cashless = payments[1] + payments[2] + payments[3];
  Require(payments[0] + cashless >= total, kPaymentsLessThanReceipt);
  Require(cashless <= total, kCashlessLargerThanReceipt);
  const int64_t change = payments[0] + cashless - total;
  const int64_t cash = payments[0] - change;
  // Sales and returned buys take money in; buys and returned sales pay it out of the drawer.
  const bool takesMoney = type == 0 || type == 3;
  int64_t& drawer = state.registers.cash[cash::kCashInDrawer];
  Require(takesMoney || drawer >= cash, kNoCash);

  state.registers.cash[cash::kReceiptDiscounts + type] += discount;
  state.registers.AddReceiptToShift(type);
  drawer += takesMoney ? cash : -cash;
  if (type == 0) {
    state.registers.cash[cash::kShiftPayments] += cash;
    for (int i = 1; i < 4; ++i) state.registers.cash[cash::kShiftPayments + i] += payments[i];
  }
  ++state.registers.counters[counter::kShiftReceipts + type];
  ++state.registers.counters[counter::kDocumentNumber];
  state.receiptType.reset();
  state.receiptOperations = 0;

  std::vector<std::string> lines;
  if (discount > 0) {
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
  for (auto& line : state.DocumentEnd()) lines.push_back(line);
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
  answer.WriteInt(5, change);
}

void ReceiptCancel(TPrinterState& state, TRequest&, TBinStream& answer) {
  OpenReceiptType(state);
  state.receiptType.reset();
  state.receiptOperations = 0;
  state.registers.ClearReceipt();
  ++state.registers.counters[counter::kShiftCancelled];
  ++state.registers.counters[counter::kDocumentNumber];
  std::vector<std::string> lines{CenterLine("ЧЕК АННУЛИРОВАН", state.lineWidth)};
  for (auto& line : state.DocumentEnd()) lines.push_back(line);
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
}

}  // namespace emulator
