#include "emulator/command_table.h"

#include <array>

namespace emulator {

namespace {

constexpr std::array<TCommandInfo, 256> BuildTable() {
  std::array<TCommandInfo, 256> table{};
  table[0x10] = {ShortStatus};
  table[0x11] = {LongStatus};
  table[0x12] = {PrintBoldString, 5, true, true};
  table[0x13] = {Beep};
  table[0x17] = {PrintString, 5, true, true};
  table[0x1A] = {ReadCashRegister, 5};
  table[0x1B] = {ReadOperatingRegister, 5};
  table[0x1E] = {WriteTable, 8};
  table[0x1F] = {ReadTable, 8};
  table[0x25] = {CutPaper, 5, true, true};
  table[0x26] = {FontInfo, 5};
  table[0x29] = {FeedPaper, 6, true, true};
  table[0x2D] = {TableInfo, 5};
  table[0x2E] = {FieldInfo, 6};
  table[0x2F] = {PrintStringFont, 6, true, true};
  table[0x40] = {XReport, 4, true, true};
  table[0x41] = {ZReport, 4, true, true};
  table[0x50] = {CashIn, 9, true, true};
  table[0x51] = {CashOut, 9, true, true};
  // Quantity, price, department and four taxes; then the text.
  table[0x80] = {Sale, 19, true, true};
  table[0x81] = {Buy, 19, true, true};
  table[0x82] = {ReturnSale, 19, true, true};
  table[0x83] = {ReturnBuy, 19, true, true};
  table[0x84] = {Storno, 19, true, true};
  // Four payments, the discount in hundredths of a percent and four taxes; then the text.
  table[0x85] = {ReceiptClose, 30, true, true};
  table[0x86] = {ReceiptDiscount, 13, true, true};
  table[0x87] = {ReceiptCharge, 13, true, true};
  table[0x8A] = {ReceiptStornoDiscount, 13, true, true};
  table[0x8B] = {ReceiptStornoCharge, 13, true, true};
  table[0x88] = {ReceiptCancel, 4, true, true};
  table[0x89] = {Subtotal};
  table[0x8D] = {OpenReceipt, 5, true, true};
  table[0xB0] = {ContinuePrint};
  table[0xFC] = {DeviceMetrics, 0, false};
  return table;
}

constexpr std::array<TCommandInfo, 256> kCommands = BuildTable();

}  // namespace

const TCommandInfo* FindCommand(uint8_t code) {
  const TCommandInfo& info = kCommands[code];
  return info.handler == nullptr ? nullptr : &info;
}

}  // namespace emulator
