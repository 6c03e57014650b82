// Receipts, slips and cash: the operations of a sale.
#include "common/log_file.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/log_text.h"
#include "fiscal/device/printer_command.h"
#include "fiscal/protocol/bin_stream.h"

namespace fiscal::device {

namespace {

constexpr size_t kOpenSlipDocBlock = 21;
constexpr size_t kOpenStdSlipBlock = 8;
constexpr size_t kSlipOperationBlock = 22;
constexpr size_t kSlipDiscountBlock = 12;

// The caller's layout block, exactly as long as the printer reads it.
void WriteBlock(protocol::TBinStream& stream, const std::string& block, size_t length) {
  // Cuts the block or pads it with zero bytes: a 5-byte block for length 8 gains three zeros, and
  // a 30-byte block for length 21 loses its last nine bytes.
  std::string bytes = block.substr(0, length);
  bytes.resize(length, '\0');
  stream.WriteString(bytes);
}

}  // namespace

void TFiscalPrinterDevice::WritePriceReg(protocol::TBinStream& stream,
                                         const TPriceReg& operation) const {
  // The price layout is 5-byte quantity, 5-byte price, department, four tax bytes, then the
  // aligned text. The slip operations reuse it after their own layout bytes.
  stream.WriteInt(5, operation.Quantity);
  stream.WriteInt(5, operation.Price);
  stream.WriteByte(operation.Department);
  stream.WriteByte(operation.Tax1);
  stream.WriteByte(operation.Tax2);
  stream.WriteByte(operation.Tax3);
  stream.WriteByte(operation.Tax4);
  stream.WriteString(AlignText(operation.Text));
}

void TFiscalPrinterDevice::WriteAmountOperation(protocol::TBinStream& stream,
                                                const TAmountOperation& operation) const {
  // The amount layout is a 5-byte amount, four tax bytes, then the aligned text.
  stream.WriteInt(5, operation.Amount);
  stream.WriteByte(operation.Tax1);
  stream.WriteByte(operation.Tax2);
  stream.WriteByte(operation.Tax3);
  stream.WriteByte(operation.Tax4);
  stream.WriteString(AlignText(operation.Text));
}

void TFiscalPrinterDevice::WriteSlipDiscount(protocol::TBinStream& stream,
                                             const TSlipDiscount& discount) const {
  // Writes two bytes, the 5-byte amount, the Bytes array as given, then the text. The emulator
  // reads the first byte as the kind (0 discount, 1 charge) and takes 5 bytes after the amount.
  stream.WriteByte(discount.Byte1);
  stream.WriteByte(discount.Byte2);
  stream.WriteInt(5, discount.Amount);
  for (const uint8_t byte : discount.Bytes) stream.WriteByte(byte);
  stream.WriteString(AlignText(discount.Text));
}

// Logs the operation, writes the operation's fields after the command code, runs the request and
// returns the answer's first byte. The emulator's handlers put the operator number there.
int TFiscalPrinterDevice::PriceOperation(uint8_t code, const char* name,
                                         const TPriceReg& operation) {
  LogOperation(name);
  protocol::TBinStream request = Request(code);
  WritePriceReg(request, operation);
  return FirstByte(Run(request));
}

int TFiscalPrinterDevice::AmountOperation(uint8_t code, const char* name,
                                          const TAmountOperation& operation) {
  LogOperation(name);
  protocol::TBinStream request = Request(code);
  WriteAmountOperation(request, operation);
  return FirstByte(Run(request));
}

// The receipt type goes as a single byte, so only its low 8 bits are sent.
int TFiscalPrinterDevice::OpenReceipt(int receiptType) {
  LogOperation("OpenReceipt");
  protocol::TBinStream request = Request(0x8D);
  request.WriteByte(static_cast<uint8_t>(receiptType));
  return FirstByte(Run(request));
}

int TFiscalPrinterDevice::Sale(const TPriceReg& operation) {
  return PriceOperation(0x80, "Sale", operation);
}

int TFiscalPrinterDevice::Buy(const TPriceReg& operation) {
  return PriceOperation(0x81, "Buy", operation);
}

int TFiscalPrinterDevice::RetSale(const TPriceReg& operation) {
  return PriceOperation(0x82, "RetSale", operation);
}

int TFiscalPrinterDevice::RetBuy(const TPriceReg& operation) {
  return PriceOperation(0x83, "RetBuy", operation);
}

int TFiscalPrinterDevice::Storno(const TPriceReg& operation) {
  return PriceOperation(0x84, "Storno", operation);
}

// Sends four 5-byte payments, a 2-byte discount, four tax bytes and the text.
std::string TFiscalPrinterDevice::ReceiptClose(const TCloseReceiptParams& params) {
  LogOperation("ReceiptClose");
  protocol::TBinStream request = Request(0x85);
  request.WriteInt(5, params.Payment1);
  request.WriteInt(5, params.Payment2);
  request.WriteInt(5, params.Payment3);
  request.WriteInt(5, params.Payment4);
  request.WriteInt(2, params.Discount);
  request.WriteByte(params.Tax1);
  request.WriteByte(params.Tax2);
  request.WriteByte(params.Tax3);
  request.WriteByte(params.Tax4);
  request.WriteString(AlignText(params.Text));
  // Returns at most the first 9 bytes of the answer, uninterpreted.
  return Run(request).substr(0, 9);
}

int TFiscalPrinterDevice::ReceiptDiscount(const TAmountOperation& operation) {
  return AmountOperation(0x86, "ReceiptDiscount", operation);
}

int TFiscalPrinterDevice::ReceiptCharge(const TAmountOperation& operation) {
  return AmountOperation(0x87, "ReceiptCharge", operation);
}

int TFiscalPrinterDevice::ReceiptStornoDiscount(const TAmountOperation& operation) {
  return AmountOperation(0x8A, "ReceiptStornoDiscount", operation);
}

int TFiscalPrinterDevice::ReceiptStornoCharge(const TAmountOperation& operation) {
  return AmountOperation(0x8B, "ReceiptStornoCharge", operation);
}

int TFiscalPrinterDevice::ReceiptCancel() {
  LogOperation("ReceiptCancel");
  protocol::TBinStream request = Request(0x88);
  return FirstByte(Run(request));
}

// Skips the first answer byte, then reads the subtotal as a 5-byte integer.
int64_t TFiscalPrinterDevice::GetSubtotal() {
  LogOperation("GetSubtotal");
  protocol::TBinStream request = Request(0x89);
  protocol::TBinStream answer(Run(request));
  answer.ReadByte();
  return answer.ReadInt(5);
}

int TFiscalPrinterDevice::PrintReceiptCopy() {
  LogOperation("PrintReceiptCopy");
  protocol::TBinStream request = Request(0x8C);
  return FirstByte(Run(request));
}

// Goes through RunCommand with a command object rather than the Request and Run path used by the
// sale operations.
void TFiscalPrinterDevice::CashIn(int64_t amount) {
  common::Log().Debug("TFiscalPrinterDevice.CashIn(" + std::to_string(amount) + ")");
  TCashInCommand command;
  command.Amount = amount;
  RunCommand(command);
}

void TFiscalPrinterDevice::CashOut(int64_t amount) {
  common::Log().Debug("TFiscalPrinterDevice.CashOut(" + std::to_string(amount) + ")");
  TCashOutCommand command;
  command.Amount = amount;
  RunCommand(command);
}

// Returns the first three answer bytes; the emulator's Open puts the operator number and the
// 2-byte next document number there.
std::string TFiscalPrinterDevice::OpenSlipDoc(const std::string& block) {
  LogOperation("OpenSlipDoc");
  protocol::TBinStream request = Request(0x70);
  WriteBlock(request, block, kOpenSlipDocBlock);
  return Run(request).substr(0, 3);
}

std::string TFiscalPrinterDevice::OpenStdSlip(const std::string& block) {
  LogOperation("OpenStdSlip");
  protocol::TBinStream request = Request(0x71);
  WriteBlock(request, block, kOpenStdSlipBlock);
  return Run(request).substr(0, 3);
}

// The 22-byte layout block goes before the price fields; the emulator reads it and discards it.
int TFiscalPrinterDevice::SlipOperation(const std::string& block, const TPriceReg& operation) {
  LogOperation("SlipOperation");
  protocol::TBinStream request = Request(0x72);
  WriteBlock(request, block, kSlipOperationBlock);
  WritePriceReg(request, operation);
  return FirstByte(Run(request));
}

// A single line byte takes the place of a layout block.
int TFiscalPrinterDevice::SlipStdOperation(int line, const TPriceReg& operation) {
  LogOperation("SlipStdOperation");
  protocol::TBinStream request = Request(0x73);
  request.WriteByte(static_cast<uint8_t>(line));
  WritePriceReg(request, operation);
  return FirstByte(Run(request));
}

// A 12-byte layout block comes first; SlipStdDiscount sends the same discount without it.
int TFiscalPrinterDevice::SlipDiscount(const std::string& block, const TSlipDiscount& discount) {
  LogOperation("SlipDiscount");
  protocol::TBinStream request = Request(0x74);
  WriteBlock(request, block, kSlipDiscountBlock);
  WriteSlipDiscount(request, discount);
  return FirstByte(Run(request));
}

int TFiscalPrinterDevice::SlipStdDiscount(const TSlipDiscount& discount) {
  LogOperation("SlipStdDiscount");
  protocol::TBinStream request = Request(0x75);
  WriteSlipDiscount(request, discount);
  return FirstByte(Run(request));
}

// Only logs; no command is sent to the printer.
void TFiscalPrinterDevice::SlipClose() { LogOperation("SlipClose"); }

}  // namespace fiscal::device
