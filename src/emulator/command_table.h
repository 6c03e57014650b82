#pragma once

#include <cstdint>

#include "emulator/printer_state.h"
#include "emulator/request.h"
#include "fiscal/protocol/bin_stream.h"

namespace emulator {

// Runs one command: reads the parameters after the password, changes the state, writes the
// answer fields after the result code. Refuses with ERefused before changing anything.
using THandler = void (*)(TPrinterState& state, TRequest& request,
                          fiscal::protocol::TBinStream& answer);

struct TCommandInfo {
  THandler handler = nullptr;
  // Bytes that must follow the code, the password included; a text at the end may be shorter
  // than its field or missing.
  int length = 4;
  bool password = true;
  // Prints: refused while the previous printing goes on or the paper is out.
  bool printing = false;
};

// nullptr for a command the printer does not know.
const TCommandInfo* FindCommand(uint8_t code);

// The handlers, by group.
void ShortStatus(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void LongStatus(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void DeviceMetrics(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void Beep(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ContinuePrint(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void FontInfo(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadCashRegister(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadOperatingRegister(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

void PrintString(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintBoldString(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintStringFont(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void FeedPaper(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void CutPaper(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

void OpenReceipt(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void Sale(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void Buy(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReturnSale(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReturnBuy(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void Storno(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReceiptDiscount(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReceiptCharge(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReceiptStornoDiscount(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReceiptStornoCharge(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReceiptClose(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReceiptCancel(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void Subtotal(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

void XReport(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ZReport(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void CashIn(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void CashOut(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

void WriteTable(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadTable(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void TableInfo(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void FieldInfo(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

}  // namespace emulator
