// Slips: a receipt printed on the slip station, and the slip's ejection. Models without a slip
// station refuse every one of them with "Slip is missing".
#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "emulator/receipt_operations.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// Layout blocks: where the printer puts the fields on the form. Only the first byte of the
// opening blocks, the document type, changes what frsim prints.
constexpr int kOpenSlipBlock = 21;
constexpr int kOpenStandardSlipBlock = 8;
constexpr int kOperationBlock = 22;
constexpr int kDiscountBlock = 12;

void RequireSlipStation(const TPrinterState& state) {
  Require(state.HasSlipStation(), kSlipMissing);
}

// The open slip document's type; a receipt on the receipt station takes no slip operations.
uint8_t SlipDocumentType(const TPrinterState& state) {
  const uint8_t type = OpenReceiptType(state);
  Require(state.slipDocument, kInvalidInReceiptOfThisType);
  return type;
}

void Open(TPrinterState& state, TRequest& request, int blockLength, TBinStream& answer) {
  RequireSlipStation(state);
  const std::string block = request.Raw(blockLength);
  OpenDocument(state, static_cast<uint8_t>(block[0]), true);
  answer.WriteByte(state.operatorNumber);
  answer.WriteInt(2, state.registers.counters[counter::kDocumentNumber] + 1);
}

// A discount (kind 0) or a charge (kind 1): kind, a byte of layout, amount, four tax groups and
// a byte of layout, text.
void Discount(TPrinterState& state, TRequest& request, TBinStream& answer) {
  SlipDocumentType(state);
  const uint8_t kind = request.Byte();
  request.Byte();
  const int64_t amount = request.Int(5);
  request.Raw(5);
  const std::string text = request.Text(40, state.lineWidth);
  Require(kind <= 1, kIncorrectParameters);
  AdjustReceipt(state, amount, text, kind == 0, false);
  answer.WriteByte(state.operatorNumber);
}

}  // namespace

void OpenSlipDocument(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Open(state, request, kOpenSlipBlock, answer);
}

void OpenStandardSlip(TPrinterState& state, TRequest& request, TBinStream& answer) {
  Open(state, request, kOpenStandardSlipBlock, answer);
}

void SlipOperation(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RequireSlipStation(state);
  request.Raw(kOperationBlock);
  RegisterItem(state, request, SlipDocumentType(state));
  answer.WriteByte(state.operatorNumber);
}

void SlipStandardOperation(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RequireSlipStation(state);
  request.Byte();  // the line of the form
  RegisterItem(state, request, SlipDocumentType(state));
  answer.WriteByte(state.operatorNumber);
}

void SlipDiscount(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RequireSlipStation(state);
  request.Raw(kDiscountBlock);
  Discount(state, request, answer);
}

void SlipStandardDiscount(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RequireSlipStation(state);
  Discount(state, request, answer);
}

void EjectSlip(TPrinterState& state, TRequest& request, TBinStream& answer) {
  RequireSlipStation(state);
  const uint8_t direction = request.Byte();  // 0 down, 1 up
  Require(direction <= 1, kIncorrectParameters);
  Require(!state.slipDocument, kReceiptIsOpened);
  state.slipTape.Add(std::string(static_cast<size_t>(state.lineWidth), '-'));
  answer.WriteByte(state.operatorNumber);
}

}  // namespace emulator
