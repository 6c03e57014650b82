/*
 * Declares, as pure virtual methods, every operation a fiscal printer device offers, so callers
 * can work against IFiscalPrinterDevice alone. The execution methods (SendCommand,
 * SendCommandRepeat, Execute and the stream and command variants) carry the exchanges; the
 * remaining methods cover printing, receipts, reports, tables, fiscal memory and service. Password
 * and SetPassword hold the value that TFiscalPrinterDevice writes into its requests. SetOnCommand
 * installs a handler that sees each command after it is sent and may ask for it to be sent again.
 * The order of declarations is the order of the slots, so inserting or moving one changes that
 * order.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fiscal/device/command_rec.h"
#include "fiscal/device/long_printer_status.h"
#include "fiscal/device/model_info.h"
#include "fiscal/device/printer_tables.h"
#include "fiscal/device/printer_types.h"

namespace fiscal::protocol {
// Only declared here: the interface passes streams by reference, so the full type is not needed.
class TBinStream;
}

namespace fiscal::device {

// Forward declaration only: it is used just by reference in ExecuteCommand.
class TPrinterCommand;

// Everything a fiscal printer device offers, in the fixed order of its slots. Texts are UTF-8;
// the device sends them in the printer's Windows-1251. Operations raise ECommunicationError for
// a broken exchange and EFiscalPrinterException when the printer refuses, unless they return
// the result code.
class IFiscalPrinterDevice {
 public:
  // Lets a device be destroyed through a pointer to this interface.
  virtual ~IFiscalPrinterDevice() = default;

  virtual void FullCut() = 0;     // CutPaper with cut type 0
  virtual void PartialCut() = 0;  // CutPaper with cut type 1
  virtual void InterruptReport() = 0;
  virtual void StopDump() = 0;
  virtual void SetLongSerial(int64_t serial) = 0;
  virtual void SetPortParams(int port, int32_t baudRate, int32_t timeoutMs) = 0;
  virtual void PrintDocHeader(const std::string& text, int number) = 0;
  virtual void StartTest(int period) = 0;
  virtual void WriteTableInt(int table, int row, int field, int64_t value) = 0;
  virtual void DoWriteTable(int table, int row, int field, const std::string& bytes) = 0;
  virtual void WriteTableStr(int table, int row, int field, const std::string& text) = 0;
  virtual void SetPointPosition(int position) = 0;
  virtual void SetTime(const TPrinterTime& time) = 0;
  virtual void SetDate(const TPrinterDate& date) = 0;
  virtual void ConfirmDate(const TPrinterDate& date) = 0;
  virtual void InitializeTables() = 0;
  virtual void CutPaper(int cutType) = 0;
  virtual void ResetFiscalMemory() = 0;
  virtual void ResetTotalizers() = 0;
  virtual void OpenDrawer(int drawer) = 0;
  virtual void FeedPaper(int stations, int lines) = 0;
  virtual void EjectSlip(int direction) = 0;
  virtual void StopTest() = 0;
  virtual void PrintActnTotalizers() = 0;
  virtual void PrintStringFont(int stations, int font, const std::string& text) = 0;
  virtual void PrintXReport() = 0;
  virtual void PrintZReport() = 0;
  virtual void PrintDepartmentsReport() = 0;
  virtual void PrintTaxReport() = 0;
  virtual void PrintHeader() = 0;
  virtual void PrintDocTrailer(int value) = 0;
  virtual void PrintTrailer() = 0;
  virtual void WriteSerial(int32_t serial) = 0;
  virtual void InitFiscalMemory() = 0;
  // In TFiscalPrinterDevice, result 0 returns and any other code raises EFiscalPrinterException
  // carrying the text for that code.
  virtual void Check(int resultCode) const = 0;
  virtual void PrintString(int stations, const std::string& text) = 0;
  virtual void CashIn(int64_t amount) = 0;
  virtual void CashOut(int64_t amount) = 0;
  virtual void EJTotalsReport(int reportType, const TPrinterDate& first,
                              const TPrinterDate& last) = 0;
  virtual void EJTotalsReport(int reportType, int firstDay, int lastDay) = 0;
  // TFiscalPrinterDevice calls the handler after each send in SendCommandRepeat; setting
  // command.Repeat there makes the same command go out again, and an empty handler is skipped.
  virtual void SetOnCommand(TCommandEvent handler) = 0;
  // TFiscalPrinterDevice writes this value as four bytes after the code of each request it builds;
  // a change affects only later requests.
  virtual void SetPassword(int32_t password) = 0;
  virtual int StartDump(int deviceCode) = 0;
  virtual TDumpBlock GetDumpBlock() = 0;
  virtual std::string GetLongSerial() = 0;
  // TFiscalPrinterDevice checks the result and returns at most the first 11 bytes of the answer
  // data.
  virtual std::string GetShortStatus() = 0;
  virtual TLongPrinterStatus GetLongStatus() = 0;
  virtual std::array<bool, 8> DecodeFlags8(uint8_t value) const = 0;
  virtual int PrintBoldString(int stations, const std::string& text) = 0;
  virtual int Beep() = 0;
  virtual TPortParams GetPortParams(int port) = 0;
  virtual int64_t ReadCashRegister(int number) = 0;
  virtual int ReadOperatingRegister(int number) = 0;
  virtual std::string ReadTableBin(int table, int row, int field) = 0;
  virtual std::string ReadTableStr(int table, int row, int field) = 0;
  virtual int64_t ReadTableInt(int table, int row, int field) = 0;
  virtual std::string ReadFontInfo(int font) = 0;
  virtual TFMTotals ReadFMTotals(int totalsType) = 0;
  virtual std::string OpenSlipDoc(const std::string& block) = 0;
  virtual std::string OpenStdSlip(const std::string& block) = 0;
  virtual int SlipOperation(const std::string& block, const TPriceReg& operation) = 0;
  virtual int SlipStdOperation(int line, const TPriceReg& operation) = 0;
  virtual int SlipDiscount(const std::string& block, const TSlipDiscount& discount) = 0;
  virtual int SlipStdDiscount(const TSlipDiscount& discount) = 0;
  virtual void SlipClose() = 0;
  // TFiscalPrinterDevice returns the answer's first byte, or 0 when the answer is empty; its print
  // wait sends this whenever the submode asks for a continue.
  virtual int ContinuePrint() = 0;
  virtual int LoadGraphics(int line, const std::string& data) = 0;
  virtual int PrintGraphics(int firstLine, int lastLine) = 0;
  virtual int PrintBarcode(int64_t barcode) = 0;
  virtual int PrintGraphics2(int firstLine, int lastLine) = 0;
  virtual int LoadGraphics2(int line, const std::string& data) = 0;
  virtual int PrintBarLine(int height, const std::string& data) = 0;
  virtual TDeviceMetrics GetDeviceMetrics() = 0;
  // The six register sums.
  virtual int64_t ReadRegisterSumA() = 0;  // R185 + R188 - R186 - R187
  virtual int64_t ReadRegisterSumB() = 0;  // R64 + R67 - R65 - R66
  // Each of C to F steps by 4 registers: R121 to R181 is 16 registers, and likewise R0 to R60,
  // R123 to R183 and R2 to R62.
  virtual int64_t ReadRegisterSumC() = 0;  // R121 + R125 + ... + R181
  virtual int64_t ReadRegisterSumD() = 0;  // R0 + R4 + ... + R60
  virtual int64_t ReadRegisterSumE() = 0;  // R123 + R127 + ... + R183
  virtual int64_t ReadRegisterSumF() = 0;  // R2 + R6 + ... + R62
  virtual TPrinterTableRec ReadTableStructure(int table) = 0;
  virtual TPrinterFieldRec ReadFieldStructure(int table, int field) = 0;
  virtual int SendCommandBA(int value, std::string& answer) = 0;
  virtual int SendCommandB3(std::string& answer) = 0;
  virtual int SendCommandAC() = 0;
  virtual int ReadEJStatus(TEJStatus& status) = 0;
  // Raises on a nonzero result code and returns only the answer data.
  virtual std::string ExecuteChecked(const std::string& data) = 0;
  // Replaces the stream's data with the answer data and returns the result code unchecked, so the
  // caller must check it.
  virtual int ExecuteStream(protocol::TBinStream& stream) = 0;
  // Sets the command's ResultCode whatever the result.
  virtual int ExecuteCommand(TPrinterCommand& command) = 0;
  virtual int PrintWidth() const = 0;
  virtual int32_t Password() const = 0;
  virtual int Sale(const TPriceReg& operation) = 0;
  virtual int Buy(const TPriceReg& operation) = 0;
  virtual int RetSale(const TPriceReg& operation) = 0;
  virtual int RetBuy(const TPriceReg& operation) = 0;
  virtual int Storno(const TPriceReg& operation) = 0;
  virtual std::string ReceiptClose(const TCloseReceiptParams& params) = 0;
  virtual int ReceiptDiscount(const TAmountOperation& operation) = 0;
  virtual int ReceiptCharge(const TAmountOperation& operation) = 0;
  virtual int ReceiptCancel() = 0;
  virtual int64_t GetSubtotal() = 0;
  virtual int ReceiptStornoDiscount(const TAmountOperation& operation) = 0;
  virtual int ReceiptStornoCharge(const TAmountOperation& operation) = 0;
  virtual int PrintReceiptCopy() = 0;
  virtual int OpenReceipt(int receiptType) = 0;
  virtual std::string FormatLine(const std::string& left, const std::string& right) const = 0;
  virtual std::string FormatBoldLine(const std::string& left, const std::string& right) const = 0;
  // The stream ends up as one result code byte followed by the answer data, so the code is read
  // first.
  virtual int ExecuteStreamWithCode(protocol::TBinStream& stream) = 0;
  virtual std::string EncodeFieldValue(const TPrinterFieldRec& field,
                                       const std::string& text) const = 0;
  virtual std::string FieldValueToStr(const TPrinterFieldRec& field,
                                      const std::string& bytes) const = 0;
  // The interface carries FieldValueToStr in two slots; the second is this one.
  virtual std::string FieldValueToStr2(const TPrinterFieldRec& field,
                                       const std::string& bytes) const = 0;
  virtual std::string ReadDaysRange() = 0;
  virtual std::string ReadFMLastRecordDate() = 0;
  virtual TFiscInfo ReadFiscInfo(int number) = 0;
  virtual TLongFiscResult LongFisc(int32_t value4, int64_t value7, int64_t value6) = 0;
  virtual std::string Fiscalization(int32_t value1, int32_t value2, int32_t value3) = 0;
  virtual std::string ReportOnDateRange(int reportType, const TPrinterDate& first,
                                        const TPrinterDate& last) = 0;
  virtual std::string ReportOnDateRange(int reportType, int firstDay, int lastDay) = 0;
  virtual std::array<int, 7> DecodeFlags6(uint8_t value) const = 0;
  virtual TPrinterTableRec ReadTableInfo(int table) = 0;
  // Field bytes for a 40-byte text field: cut to the print width, padded with zero bytes.
  virtual std::string AlignText(const std::string& text) const = 0;
  virtual std::string AlignTextTo(const std::string& text, int length, int width) const = 0;
  virtual int64_t FieldValueToInt(const TPrinterFieldRec& field,
                                  const std::string& bytes) const = 0;
  virtual TPrinterFieldRec ReadFieldInfo(int table, int field) = 0;
  // The first byte of data is the command code. TFiscalPrinterDevice frames the data, sends it
  // with a 10000 ms answer timeout, and returns the data after the code and result bytes.
  virtual int Execute(const std::string& data, std::string& answer) = 0;
  // Sends the command again for as long as the OnCommand handler sets Repeat, then returns the
  // last result code.
  virtual int SendCommandRepeat(TCommandRec& command) = 0;
  // Needs Code, Timeout and already framed TxData; it fills ResultCode and RxData. An answer of 3
  // bytes or fewer, or one with another code, raises ECommunicationError.
  virtual int SendCommand(TCommandRec& command) = 0;
  virtual std::string FormatLineTo(const std::string& left, const std::string& right,
                                   int width) const = 0;
  // Returns a copy of the current model, so later UpdateModel calls do not change it.
  virtual TModelInfo GetModel() const = 0;
  // Returns a reference to the stored handler; SetOnCommand replaces what it refers to.
  virtual const TCommandEvent& OnCommand() const = 0;
  virtual TDeviceTables GetDeviceTables() const = 0;
  virtual void PrintLines(int stations, int font, const std::string& text) = 0;
  virtual void SetDeviceTables(const TDeviceTables& tables) = 0;
  virtual void Close() = 0;
  virtual void UpdateModel() = 0;
  virtual void Disconnect() = 0;
  virtual void Reserved4(int32_t value) = 0;  // passed on to the link
  virtual void Connect(int32_t baudRate, int32_t timeoutMs) = 0;
};

}  // namespace fiscal::device
