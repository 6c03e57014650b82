#pragma once

#include <array>
#include <cstdint>

namespace emulator {

// Operation types of receipts and of the register blocks below: sale, buy, return of a sale,
// return of a buy. A receipt's type is the type of the operations it takes.
inline constexpr int kOperationTypes = 4;
inline constexpr int kDepartments = 16;
inline constexpr int kTaxGroups = 4;

// Cash registers (read with 1Ah), sums in kopecks. The per-department blocks hold
// 4 * (department - 1) + operation type.
namespace cash {
inline constexpr int kReceiptSales = 0;         // the open (or last) receipt, per department
inline constexpr int kReceiptDiscounts = 64;    // + operation type
inline constexpr int kReceiptCharges = 68;      // + operation type
inline constexpr int kReceiptTaxTurnover = 72;  // + tax group - 1: goods of the open receipt
inline constexpr int kShiftSales = 121;         // the shift, per department
inline constexpr int kShiftDiscounts = 185;     // + operation type
inline constexpr int kShiftCharges = 189;       // + operation type
inline constexpr int kShiftPayments = 193;      // + payment type - 1, money taken by sale receipts
inline constexpr int kShiftTaxTurnover = 197;   // + tax group - 1: goods sold in the shift
inline constexpr int kCashInDrawer = 241;
inline constexpr int kShiftCashIn = 242;
inline constexpr int kShiftCashOut = 243;
}  // namespace cash

// Operating registers (read with 1Bh), counts.
namespace counter {
inline constexpr int kShiftReceipts = 144;   // + operation type: receipts closed in the shift
inline constexpr int kShiftCancelled = 148;  // receipts cancelled in the shift
inline constexpr int kDocumentNumber = 152;  // number of the last document printed
inline constexpr int kShiftCashIns = 153;
inline constexpr int kShiftCashOuts = 154;
inline constexpr int kClosedShifts = 159;  // Z reports printed
}  // namespace counter

// The printer's registers: 256 cash registers of 6 bytes and 256 operating registers of 2 bytes.
struct TRegisters {
  std::array<int64_t, 256> cash{};
  std::array<uint16_t, 256> counters{};

  // The sum of the open receipt of the given type: goods plus charges minus discounts.
  int64_t ReceiptTotal(int type) const;
  // Forgets the receipt blocks, as the printer does when a receipt opens or is cancelled.
  void ClearReceipt();
  // Adds the receipt blocks to the shift blocks when a receipt closes.
  void AddReceiptToShift(int type);
  // Zeroes every shift block at the Z report; the drawer and the document number stay.
  void ClearShift();
};

// The cash register of a department and operation type in a per-department block.
constexpr int DepartmentRegister(int block, int department, int type) {
  return block + 4 * (department - 1) + type;
}

}  // namespace emulator
