/*
 * Keeps the receipt and shift blocks of the cash registers in step: a receipt's registers
 * accumulate while it is open, ReceiptTotal reads them, AddReceiptToShift folds them into the
 * shift blocks on close, and ClearReceipt and ClearShift zero each block's range.
 */
#include "emulator/registers.h"

namespace emulator {

int64_t TRegisters::ReceiptTotal(int type) const {
  // Department 3 of a return of a sale (type 2) is register 0 + 4 * 2 + 2 = 10; charges and
  // discounts have one register per type.
  int64_t total = cash[cash::kReceiptCharges + type] - cash[cash::kReceiptDiscounts + type];
  for (int department = 1; department <= kDepartments; ++department) {
    total += cash[DepartmentRegister(cash::kReceiptSales, department, type)];
  }
  return total;
}

void TRegisters::ClearReceipt() {
  for (int n = cash::kReceiptSales; n < cash::kReceiptTaxTurnover + kTaxGroups; ++n) cash[n] = 0;
}

void TRegisters::AddReceiptToShift(int type) {
  for (int department = 1; department <= kDepartments; ++department) {
    cash[DepartmentRegister(cash::kShiftSales, department, type)] +=
        cash[DepartmentRegister(cash::kReceiptSales, department, type)];
  }
  cash[cash::kShiftDiscounts + type] += cash[cash::kReceiptDiscounts + type];
  cash[cash::kShiftCharges + type] += cash[cash::kReceiptCharges + type];
  // Tax turnover is kept for sales only, so other types stop here.
  if (type != 0) return;
  for (int group = 0; group < kTaxGroups; ++group) {
    cash[cash::kShiftTaxTurnover + group] += cash[cash::kReceiptTaxTurnover + group];
  }
}

void TRegisters::ClearShift() {
  for (int n = cash::kShiftSales; n < cash::kShiftTaxTurnover + kTaxGroups; ++n) cash[n] = 0;
  cash[cash::kShiftCashIn] = 0;
  cash[cash::kShiftCashOut] = 0;
  for (int n = counter::kShiftReceipts; n <= counter::kShiftCancelled; ++n) counters[n] = 0;
  counters[counter::kShiftCashIns] = 0;
  counters[counter::kShiftCashOuts] = 0;
}

}  // namespace emulator
