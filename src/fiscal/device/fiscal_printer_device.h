#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "common/clock.h"
#include "fiscal/device/command_rec.h"
#include "fiscal/device/device_options.h"
#include "fiscal/device/fiscal_printer_interface.h"
#include "fiscal/device/long_printer_status.h"
#include "fiscal/device/model_info.h"
#include "fiscal/device/printer_models.h"
#include "fiscal/device/printer_status.h"
#include "fiscal/device/printer_tables.h"
#include "fiscal/link/printer_connection.h"

namespace fiscal::protocol {
class TBinStream;
}

namespace fiscal::device {

class TPasswordCommand;

// One fiscal printer reached through one link. Not thread-safe: one caller at a time.
class TFiscalPrinterDevice : public IFiscalPrinterDevice {
 public:
  static constexpr int32_t kAnswerTimeoutMs = 10000;
  static constexpr int kDefaultPrintWidth = 40;

  using TCommandEvent = device::TCommandEvent;

  explicit TFiscalPrinterDevice(std::shared_ptr<link::IPrinterConnection> link,
                                TDeviceOptions options = {});
  ~TFiscalPrinterDevice() override;
  TFiscalPrinterDevice(const TFiscalPrinterDevice&) = delete;
  TFiscalPrinterDevice& operator=(const TFiscalPrinterDevice&) = delete;

  // Execution layer: every command passes here.
  int SendCommand(TCommandRec& command) override;
  int SendCommandRepeat(TCommandRec& command) override;
  int Execute(const std::string& data, std::string& answer) override;
  int ExecuteStream(protocol::TBinStream& stream) override;
  int ExecuteStreamWithCode(protocol::TBinStream& stream) override;
  std::string ExecuteChecked(const std::string& data) override;
  void Check(int resultCode) const override;
  // Runs a command object; its answer is decoded only for result code 0. The caller checks.
  int ExecuteCommand(TPrinterCommand& command) override;

  int32_t Password() const override { return password_; }
  void SetPassword(int32_t password) override { password_ = password; }
  const TCommandEvent& OnCommand() const override { return onCommand_; }
  void SetOnCommand(TCommandEvent handler) override { onCommand_ = std::move(handler); }

  // Status requests.
  std::string GetShortStatus() override;
  TLongPrinterStatus GetLongStatus() override;
  int ContinuePrint() override;

  TPrinterStatus ReadShortStatus();
  TPrinterStatus ReadLongStatus();
  // By the status command of the options.
  TPrinterStatus ReadStatus();
  // Polls until the printer no longer prints; raises "Нет бумаги" when paper is out. Past the
  // options' time limit, or on a stop request, raises std::runtime_error saying so.
  TPrinterStatus WaitForPrinting();
  // Waits also while a long report prints, within one time limit.
  TPrinterStatus WaitForPrintEnd();
  // For an OnCommand handler: a command refused because the printer still prints (50h) is sent
  // again after the print wait and a pause, for as long as the print-wait limit allows in all;
  // past it the 50h stays for the caller.
  void RepeatWhileStillPrinting(TCommandRec& command);

  const TModelInfo& Model() const { return model_; }
  TModelInfo GetModel() const override { return model_; }
  // The model the printer reports, looked up in the model list; the default model otherwise.
  void UpdateModel() override;
  // The model's print width, or 40 when it gives none.
  int PrintWidth() const override;
  const TPrinterModels& Models() const { return *models_; }
  const TPrinterTables& Tables() const { return tables_; }
  const TPrinterFields& Fields() const { return fields_; }
  TDeviceTables GetDeviceTables() const override { return deviceTables_; }
  void SetDeviceTables(const TDeviceTables& tables) override { deviceTables_ = tables; }

  // Link pass-throughs.
  void Connect(int32_t baudRate, int32_t timeoutMs) override;
  void Disconnect() override;
  void Close() override;
  void Reserved4(int32_t value) override;

  // Text helpers.
  std::string AlignText(const std::string& text) const override;
  std::string AlignTextTo(const std::string& text, int length, int width) const override;
  std::string FormatLine(const std::string& left, const std::string& right) const override;
  std::string FormatBoldLine(const std::string& left, const std::string& right) const override;
  std::string FormatLineTo(const std::string& left, const std::string& right,
                           int width) const override;
  // Each line of text in pieces of the print width, each piece with PrintStringFont.
  void PrintLines(int stations, int font, const std::string& text) override;
  std::array<bool, 8> DecodeFlags8(uint8_t value) const override;
  std::array<int, 7> DecodeFlags6(uint8_t value) const override;

  // Tables.
  TPrinterTableRec ReadTableStructure(int table) override;
  TPrinterFieldRec ReadFieldStructure(int table, int field) override;
  TPrinterTableRec ReadTableInfo(int table) override;
  TPrinterFieldRec ReadFieldInfo(int table, int field) override;
  std::string ReadTableBin(int table, int row, int field) override;
  std::string ReadTableStr(int table, int row, int field) override;
  int64_t ReadTableInt(int table, int row, int field) override;
  void DoWriteTable(int table, int row, int field, const std::string& bytes) override;
  void WriteTableStr(int table, int row, int field, const std::string& text) override;
  void WriteTableInt(int table, int row, int field, int64_t value) override;
  int64_t FieldValueToInt(const TPrinterFieldRec& field, const std::string& bytes) const override;
  std::string FieldValueToStr(const TPrinterFieldRec& field,
                              const std::string& bytes) const override;
  std::string FieldValueToStr2(const TPrinterFieldRec& field,
                               const std::string& bytes) const override;
  std::string EncodeFieldValue(const TPrinterFieldRec& field,
                               const std::string& text) const override;
  void InitializeTables() override;

  // Printing.
  void PrintString(int stations, const std::string& text) override;
  void PrintStringFont(int stations, int font, const std::string& text) override;
  int PrintBoldString(int stations, const std::string& text) override;
  void PrintDocHeader(const std::string& text, int number) override;
  void PrintHeader() override;
  void PrintDocTrailer(int value) override;
  void PrintTrailer() override;
  void FullCut() override;
  void PartialCut() override;
  void CutPaper(int cutType) override;
  void FeedPaper(int stations, int lines) override;
  void EjectSlip(int direction) override;
  void OpenDrawer(int drawer) override;
  int Beep() override;
  int LoadGraphics(int line, const std::string& data) override;
  int PrintGraphics(int firstLine, int lastLine) override;
  int PrintBarcode(int64_t barcode) override;
  int PrintGraphics2(int firstLine, int lastLine) override;
  int LoadGraphics2(int line, const std::string& data) override;
  int PrintBarLine(int height, const std::string& data) override;
  std::string ReadFontInfo(int font) override;

  // Receipts and slips.
  int OpenReceipt(int receiptType) override;
  int Sale(const TPriceReg& operation) override;
  int Buy(const TPriceReg& operation) override;
  int RetSale(const TPriceReg& operation) override;
  int RetBuy(const TPriceReg& operation) override;
  int Storno(const TPriceReg& operation) override;
  std::string ReceiptClose(const TCloseReceiptParams& params) override;
  int ReceiptDiscount(const TAmountOperation& operation) override;
  int ReceiptCharge(const TAmountOperation& operation) override;
  int ReceiptStornoDiscount(const TAmountOperation& operation) override;
  int ReceiptStornoCharge(const TAmountOperation& operation) override;
  int ReceiptCancel() override;
  int64_t GetSubtotal() override;
  int PrintReceiptCopy() override;
  void CashIn(int64_t amount) override;
  void CashOut(int64_t amount) override;
  std::string OpenSlipDoc(const std::string& block) override;
  std::string OpenStdSlip(const std::string& block) override;
  int SlipOperation(const std::string& block, const TPriceReg& operation) override;
  int SlipStdOperation(int line, const TPriceReg& operation) override;
  int SlipDiscount(const std::string& block, const TSlipDiscount& discount) override;
  int SlipStdDiscount(const TSlipDiscount& discount) override;
  void SlipClose() override;

  // Reports and registers.
  void PrintXReport() override;
  void PrintZReport() override;
  void PrintDepartmentsReport() override;
  void PrintTaxReport() override;
  void PrintActnTotalizers() override;
  void InterruptReport() override;
  void EJTotalsReport(int reportType, const TPrinterDate& first, const TPrinterDate& last) override;
  void EJTotalsReport(int reportType, int firstDay, int lastDay) override;
  std::string ReportOnDateRange(int reportType, const TPrinterDate& first,
                                const TPrinterDate& last) override;
  std::string ReportOnDateRange(int reportType, int firstDay, int lastDay) override;
  int64_t ReadCashRegister(int number) override;
  int ReadOperatingRegister(int number) override;
  int64_t ReadRegisterSumA() override;
  int64_t ReadRegisterSumB() override;
  int64_t ReadRegisterSumC() override;
  int64_t ReadRegisterSumD() override;
  int64_t ReadRegisterSumE() override;
  int64_t ReadRegisterSumF() override;
  void ResetTotalizers() override;

  // Fiscal memory and the electronic journal.
  void WriteSerial(int32_t serial) override;
  void SetLongSerial(int64_t serial) override;
  std::string GetLongSerial() override;
  void InitFiscalMemory() override;
  void ResetFiscalMemory() override;
  TFMTotals ReadFMTotals(int totalsType) override;
  std::string ReadFMLastRecordDate() override;
  std::string ReadDaysRange() override;
  std::string Fiscalization(int32_t value1, int32_t value2, int32_t value3) override;
  TLongFiscResult LongFisc(int32_t value4, int64_t value7, int64_t value6) override;
  TFiscInfo ReadFiscInfo(int number) override;
  int SendCommandAC() override;
  int ReadEJStatus(TEJStatus& status) override;
  int SendCommandB3(std::string& answer) override;
  int SendCommandBA(int value, std::string& answer) override;

  // Service.
  TDeviceMetrics GetDeviceMetrics() override;
  void SetPortParams(int port, int32_t baudRate, int32_t timeoutMs) override;
  TPortParams GetPortParams(int port) override;
  void SetTime(const TPrinterTime& time) override;
  void SetDate(const TPrinterDate& date) override;
  void ConfirmDate(const TPrinterDate& date) override;
  void SetPointPosition(int position) override;
  void StartTest(int period) override;
  void StopTest() override;
  int StartDump(int deviceCode) override;
  TDumpBlock GetDumpBlock() override;
  void StopDump() override;

 private:
  // A request stream holding the code and the password.
  protocol::TBinStream Request(uint8_t code) const;
  // Sends the request, checks the result code and returns the answer data.
  std::string Run(protocol::TBinStream& request);
  // Runs a command object with the device's password, then checks its result code.
  void RunCommand(TPasswordCommand& command);
  // A text field: Windows-1251, the first width characters, zero bytes up to length.
  std::string TextField(const std::string& text, int length, int width) const;
  // The answer's first byte (0 when empty): what most printing commands return.
  static int FirstByte(const std::string& answer);
  static void RequireLength(const std::string& answer, size_t length);
  void WritePriceReg(protocol::TBinStream& stream, const TPriceReg& operation) const;
  void WriteAmountOperation(protocol::TBinStream& stream, const TAmountOperation& operation) const;
  void WriteSlipDiscount(protocol::TBinStream& stream, const TSlipDiscount& discount) const;
  int PriceOperation(uint8_t code, const char* name, const TPriceReg& operation);
  int AmountOperation(uint8_t code, const char* name, const TAmountOperation& operation);
  void Simple(uint8_t code, const char* name);
  void WithByte(uint8_t code, const std::string& logText, int value);
  // The print wait: the clock reading past which it gives up (none without a limit), the check
  // before every poll, and the polling itself.
  std::optional<int64_t> PrintWaitDeadline();
  void CheckPrintWait(std::optional<int64_t> deadlineMs);
  TPrinterStatus PollWhilePrinting(std::optional<int64_t> deadlineMs);
  int64_t SumRegisters(int first, int step, int count);
  // R(plus1) + R(plus2) - R(minus1) - R(minus2), read in that order.
  int64_t SumTwoLessTwo(int plus1, int plus2, int minus1, int minus2);

  std::shared_ptr<link::IPrinterConnection> link_;
  int32_t password_ = 0;
  TCommandEvent onCommand_;
  TModelInfo model_;
  TPrinterTables tables_;
  TPrinterFields fields_;
  std::shared_ptr<const TPrinterModels> models_;
  TDeviceTables deviceTables_;
  const int statusCommand_;
  const int64_t printWaitTimeoutMs_;
  int64_t stillPrintingSinceMs_ = -1;  // the first 50h of the command being repeated
  const std::stop_token stop_;
  common::IClock& clock_;
};

}  // namespace fiscal::device
