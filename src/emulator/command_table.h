/*
 * Describes every protocol command the emulated printer knows and declares the handlers that run
 * them. Each command has a TCommandInfo: a handler, the request length, what its first four bytes
 * hold, and whether it prints on the receipt or the slip station. FindCommand indexes a 256-entry
 * table by the command byte; command_table.cpp builds that table at compile time. Codes left at
 * the default entry have a null handler and come back as nullptr. All handlers share one shape:
 * they read their parameters from the request, change the shared TPrinterState, and append the
 * answer fields to one TBinStream.
 */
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

// What stands in the four bytes after the code.
enum class EPassword {
  // The default for a TCommandInfo. An entry such as {ShortStatus} therefore expects exactly four
  // password bytes.
  kOperator,  // an operator's password, checked
  // Entries of this kind count no password bytes in their length. This is why TechnologicalReset
  // and InitFiscalMemory are listed with length 0 rather than 4.
  kNone,      // no password: the parameters follow the code
  // The four bytes are still counted in the length. SetLongSerial has 11 = 4 + 7, and its handler
  // reads request.Int(7).
  kZero,      // four bytes the printer does not look at (commands for before any operator)
};

// A command listed with only a handler gets length 4, an operator password, and neither printing
// flag.
struct TCommandInfo {
  // Left null for codes the table does not list; FindCommand turns that into nullptr.
  THandler handler = nullptr;
  // Bytes that must follow the code, the password included; a text at the end may be shorter
  // than its field or missing.
  int length = 4;
  // kNone and kZero change how many leading bytes the length spends on a password.
  EPassword password = EPassword::kOperator;
  // Prints: refused while the previous printing goes on or the paper is out.
  bool printing = false;
  // Prints on the slip station: no receipt paper holds it up, but like every document it waits
  // for a new date to be confirmed and for a test run to end.
  bool slip = false;
};

// nullptr for a command the printer does not know.
const TCommandInfo* FindCommand(uint8_t code);

// The handlers, by group.
void ShortStatus(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
// Status and register reads; none of them is marked as printing in the table.
void LongStatus(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
// Listed with kNone and length 0, so it takes no password.
void DeviceMetrics(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void Beep(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ContinuePrint(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void FontInfo(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadCashRegister(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadOperatingRegister(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

// Receipt-station printing: each entry has kOperator and printing set.
void PrintString(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintBoldString(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintStringFont(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void FeedPaper(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void CutPaper(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

// Every receipt command except Subtotal is marked as printing.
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
void InitializeTables(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

void SetTime(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void SetDate(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ConfirmDate(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

// Both serial writers take kZero bytes and share one rule: a serial can be stored once, until
// InitFiscalMemory clears the fiscal memory.
void SetLongSerial(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void WriteSerial(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void GetLongSerial(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void Fiscalization(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void LongFiscalization(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void InitFiscalMemory(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadFiscalTotals(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadLastRecordDate(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadShiftRange(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void FiscalReportByDates(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void FiscalReportByShifts(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void InterruptReport(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ReadRegistration(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

// Only the two journal reports print; the status, totals and line reads do not.
void JournalStatus(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void JournalReportByDates(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void JournalReportByShifts(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void JournalShiftTotals(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void JournalReportLine(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

void PrintDocHeader(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintDocTrailer(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintHeader(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintTrailer(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintReceiptCopy(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void DepartmentReport(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void TaxReport(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void OperatingRegisterReport(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void ResetTotalizers(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

// Listed with kNone, so it runs without any operator password.
void TechnologicalReset(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void SetPointPosition(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void StartTest(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void StopTest(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void DumpBlock(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void StopDump(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

void SetPortParams(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void GetPortParams(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void OpenDrawer(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

// The Load functions only store data and are not marked as printing; the Print functions are.
void LoadGraphics(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void LoadGraphicsWide(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintGraphics(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintGraphicsWide(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintBarcode(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void PrintBarLine(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

// Slip commands set slip but not printing, so missing receipt paper does not refuse them.
void OpenSlipDocument(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void OpenStandardSlip(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void SlipOperation(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void SlipStandardOperation(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void SlipDiscount(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void SlipStandardDiscount(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);
void EjectSlip(TPrinterState&, TRequest&, fiscal::protocol::TBinStream&);

}  // namespace emulator
