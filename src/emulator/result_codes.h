/*
 * Names the result codes the emulated printer answers with and gives command handlers one way to
 * refuse: Require throws ERefused carrying the code, and the exception's message is the protocol
 * library's text for that code. Handlers call Require before touching state, so a refusal leaves
 * the printer unchanged.
 */
#pragma once

#include <cstdint>
#include <stdexcept>

#include "fiscal/protocol/result_text.h"

namespace emulator {

// The printer's result codes that frsim gives; their texts come from GetResultText.
inline constexpr uint8_t kOk = 0x00;
inline constexpr uint8_t kSerialAlreadyEntered = 0x12;
inline constexpr uint8_t kDateBeforeLastRecord = 0x13;
inline constexpr uint8_t kFirstShiftAfterLast = 0x17;
inline constexpr uint8_t kFirstDateAfterLast = 0x18;
inline constexpr uint8_t kNoFiscalData = 0x19;
inline constexpr uint8_t kFiscalAreaOverflow = 0x1A;
inline constexpr uint8_t kSerialNotAssigned = 0x1B;
inline constexpr uint8_t kInvalidDate = 0x22;
inline constexpr uint8_t kDepartmentSumLessThanVoid = 0x2D;
// The generic refusal for out-of-range parameters, as in MoveCash, SetPointPosition and
// TSettingsTables::Write.
inline constexpr uint8_t kIncorrectParameters = 0x33;
inline constexpr uint8_t kNoData = 0x34;
inline constexpr uint8_t kNotSupported = 0x37;
inline constexpr uint8_t kInternalError = 0x39;
inline constexpr uint8_t kDayIsClosed = 0x3D;
inline constexpr uint8_t kPaymentsLessThanReceipt = 0x45;
inline constexpr uint8_t kNoCash = 0x46;
inline constexpr uint8_t kReceiptSumOverflow = 0x48;
inline constexpr uint8_t kInvalidInReceiptOfThisType = 0x49;
inline constexpr uint8_t kReceiptIsOpened = 0x4A;
inline constexpr uint8_t kCashlessLargerThanReceipt = 0x4D;
inline constexpr uint8_t kInvalidPassword = 0x4F;
// Taken from the protocol library rather than written here, so the emulator and the protocol side
// agree on the still-printing value.
inline constexpr uint8_t kPreviousCommandPrinting = fiscal::protocol::kResultStillPrinting;
inline constexpr uint8_t kReceiptIsClosed = 0x55;
inline constexpr uint8_t kNoDocumentToRepeat = 0x56;
inline constexpr uint8_t kWaitingForContinuePrint = 0x58;
inline constexpr uint8_t kDiscountLargerThanReceipt = 0x5A;
inline constexpr uint8_t kTableUndefined = 0x5D;
inline constexpr uint8_t kNegativeReceiptSum = 0x5F;
inline constexpr uint8_t kDepartmentOutOfRange = 0x63;
inline constexpr uint8_t kNoReceiptPaper = 0x6B;
inline constexpr uint8_t kFiscalMemoryOverflow = 0x70;
inline constexpr uint8_t kNotSupportedInMode = 0x73;
inline constexpr uint8_t kDateDoesNotMatch = 0x7C;
inline constexpr uint8_t kNegativeChargeSum = 0x8C;
inline constexpr uint8_t kNegativeDiscountSum = 0x8D;
inline constexpr uint8_t kJournalBadParameter = 0xA2;
inline constexpr uint8_t kJournalNoData = 0xA9;
inline constexpr uint8_t kConfirmDateAndTime = 0xC0;
inline constexpr uint8_t kZReportNotInterruptable = 0xC1;
inline constexpr uint8_t kSlipMissing = 0xC6;

// A command refused with a result code, whose text is its message; the handlers raise it
// before they change anything.
class ERefused : public std::runtime_error {
 public:
  // The message is looked up once, when the exception is built; code_ keeps the raw byte, read
  // back through Code().
  explicit ERefused(uint8_t code)
      : std::runtime_error(fiscal::protocol::GetResultText(code)), code_(code) {}
  uint8_t Code() const { return code_; }

 private:
  uint8_t code_;
};

// Raises ERefused(code) unless the condition holds.
inline void Require(bool condition, uint8_t code) {
  // A failed condition ends the handler here by exception; nothing after it runs.
  if (!condition) throw ERefused(code);
}

}  // namespace emulator
