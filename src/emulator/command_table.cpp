#include "emulator/command_table.h"

#include <array>

namespace emulator {

namespace {

constexpr EPassword kNone = EPassword::kNone;
constexpr EPassword kZero = EPassword::kZero;
constexpr EPassword kOperator = EPassword::kOperator;

constexpr std::array<TCommandInfo, 256> BuildTable() {
  std::array<TCommandInfo, 256> table{};
  // Service: the memory dump, the clock, tests, ports.
  table[0x02] = {DumpBlock};
  table[0x03] = {StopDump};
  table[0x14] = {SetPortParams, 7};
  table[0x15] = {GetPortParams, 5};
  table[0x16] = {TechnologicalReset, 0, kNone};
  table[0x19] = {StartTest, 5, kOperator, true};
  table[0x20] = {SetPointPosition, 5};
  table[0x21] = {SetTime, 7};
  table[0x22] = {SetDate, 7};
  table[0x23] = {ConfirmDate, 7};
  table[0x24] = {InitializeTables};
  table[0x27] = {ResetTotalizers};
  table[0x28] = {OpenDrawer, 5};
  table[0x2B] = {StopTest};

  // Fiscal memory.
  table[0x0D] = {LongFiscalization, 21, kOperator, true};
  table[0x0E] = {SetLongSerial, 11, kZero};
  table[0x0F] = {GetLongSerial};
  table[0x60] = {WriteSerial, 8, kZero};
  table[0x61] = {InitFiscalMemory, 0, kNone};
  table[0x62] = {ReadFiscalTotals, 5};
  table[0x63] = {ReadLastRecordDate};
  table[0x64] = {ReadShiftRange};
  table[0x65] = {Fiscalization, 16, kOperator, true};
  table[0x66] = {FiscalReportByDates, 11, kOperator, true};
  table[0x67] = {FiscalReportByShifts, 9, kOperator, true};
  table[0x68] = {InterruptReport};
  table[0x69] = {ReadRegistration, 5};

  // Status and registers.
  table[0x10] = {ShortStatus};
  table[0x11] = {LongStatus};
  table[0x13] = {Beep};
  table[0x1A] = {ReadCashRegister, 5};
  table[0x1B] = {ReadOperatingRegister, 5};
  table[0xB0] = {ContinuePrint};
  table[0xFC] = {DeviceMetrics, 0, kNone};

  // Tables.
  table[0x1E] = {WriteTable, 8};
  table[0x1F] = {ReadTable, 8};
  table[0x26] = {FontInfo, 5};
  table[0x2D] = {TableInfo, 5};
  table[0x2E] = {FieldInfo, 6};

  // Printing on the receipt station.
  table[0x12] = {PrintBoldString, 5, kOperator, true};
  table[0x17] = {PrintString, 5, kOperator, true};
  table[0x18] = {PrintDocHeader, 36, kOperator, true};
  table[0x25] = {CutPaper, 5, kOperator, true};
  table[0x29] = {FeedPaper, 6, kOperator, true};
  table[0x2F] = {PrintStringFont, 6, kOperator, true};
  table[0x52] = {PrintHeader, 4, kOperator, true};
  table[0x53] = {PrintDocTrailer, 5, kOperator, true};
  table[0x54] = {PrintTrailer, 4, kOperator, true};

  // Graphics: a line of graphics data may come shorter than its 40 bytes.
  table[0xC0] = {LoadGraphics, 5};
  table[0xC1] = {PrintGraphics, 6, kOperator, true};
  table[0xC2] = {PrintBarcode, 9, kOperator, true};
  table[0xC3] = {PrintGraphicsWide, 8, kOperator, true};
  table[0xC4] = {LoadGraphicsWide, 6};
  table[0xC5] = {PrintBarLine, 6, kOperator, true};

  // Reports and cash.
  table[0x2C] = {OperatingRegisterReport, 4, kOperator, true};
  table[0x40] = {XReport, 4, kOperator, true};
  table[0x41] = {ZReport, 4, kOperator, true};
  table[0x42] = {DepartmentReport, 4, kOperator, true};
  table[0x43] = {TaxReport, 4, kOperator, true};
  table[0x50] = {CashIn, 9, kOperator, true};
  table[0x51] = {CashOut, 9, kOperator, true};

  // Receipts. A registration: quantity, price, department and four taxes; then the text.
  table[0x80] = {Sale, 19, kOperator, true};
  table[0x81] = {Buy, 19, kOperator, true};
  table[0x82] = {ReturnSale, 19, kOperator, true};
  table[0x83] = {ReturnBuy, 19, kOperator, true};
  table[0x84] = {Storno, 19, kOperator, true};
  // Four payments, the discount in hundredths of a percent and four taxes; then the text.
  table[0x85] = {ReceiptClose, 30, kOperator, true};
  table[0x86] = {ReceiptDiscount, 13, kOperator, true};
  table[0x87] = {ReceiptCharge, 13, kOperator, true};
  table[0x88] = {ReceiptCancel, 4, kOperator, true};
  table[0x89] = {Subtotal};
  table[0x8A] = {ReceiptStornoDiscount, 13, kOperator, true};
  table[0x8B] = {ReceiptStornoCharge, 13, kOperator, true};
  table[0x8C] = {PrintReceiptCopy, 4, kOperator, true};
  table[0x8D] = {OpenReceipt, 5, kOperator, true};

  // Slips: layout blocks, then the fields of a registration or a discount. They print on the
  // slip station, so the receipt paper does not hold them up.
  table[0x2A] = {EjectSlip, 5, kOperator, false, true};
  table[0x70] = {OpenSlipDocument, 25, kOperator, false, true};
  table[0x71] = {OpenStandardSlip, 12, kOperator, false, true};
  table[0x72] = {SlipOperation, 41, kOperator, false, true};
  table[0x73] = {SlipStandardOperation, 20, kOperator, false, true};
  table[0x74] = {SlipDiscount, 28, kOperator, false, true};
  table[0x75] = {SlipStandardDiscount, 16, kOperator, false, true};

  // The electronic journal.
  table[0xA2] = {JournalReportByDates, 11, kOperator, true};
  table[0xA3] = {JournalReportByShifts, 9, kOperator, true};
  table[0xAC] = {JournalStatus};
  table[0xB3] = {JournalReportLine};
  table[0xBA] = {JournalShiftTotals, 6};
  return table;
}

constexpr std::array<TCommandInfo, 256> kCommands = BuildTable();

}  // namespace

const TCommandInfo* FindCommand(uint8_t code) {
  const TCommandInfo& info = kCommands[code];
  return info.handler == nullptr ? nullptr : &info;
}

}  // namespace emulator
