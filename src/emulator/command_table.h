#pragma once

#include <cstdint>

#include "emulator/printer_state.h"
#include "emulator/request.h"
#include "printserver/device/bin_stream.h"

namespace emulator {

// Runs one command: reads the parameters after the password, changes the state, writes the
// answer fields after the result code. Refuses with ERefused before changing anything.
using THandler = void (*)(TPrinterState& state, TRequest& request,
                          printserver::device::TBinStream& answer);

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
void ShortStatus(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void LongStatus(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void DeviceMetrics(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void Beep(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ContinuePrint(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void FontInfo(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReadCashRegister(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReadOperatingRegister(TPrinterState&, TRequest&, printserver::device::TBinStream&);

void PrintString(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void PrintBoldString(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void PrintStringFont(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void FeedPaper(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void CutPaper(TPrinterState&, TRequest&, printserver::device::TBinStream&);

void OpenReceipt(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void Sale(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void Buy(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReturnSale(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReturnBuy(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void Storno(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReceiptDiscount(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReceiptCharge(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReceiptStornoDiscount(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReceiptStornoCharge(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReceiptClose(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReceiptCancel(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void Subtotal(TPrinterState&, TRequest&, printserver::device::TBinStream&);

void XReport(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ZReport(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void CashIn(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void CashOut(TPrinterState&, TRequest&, printserver::device::TBinStream&);

void WriteTable(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void ReadTable(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void TableInfo(TPrinterState&, TRequest&, printserver::device::TBinStream&);
void FieldInfo(TPrinterState&, TRequest&, printserver::device::TBinStream&);

}  // namespace emulator
