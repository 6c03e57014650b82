#pragma once

#include <cstdint>
#include <stdexcept>

#include "fiscal/protocol/result_text.h"

namespace emulator {

// The printer's result codes that frsim gives; their texts come from GetResultText.
inline constexpr uint8_t kOk = 0x00;
inline constexpr uint8_t kDepartmentSumLessThanVoid = 0x2D;
inline constexpr uint8_t kIncorrectParameters = 0x33;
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
inline constexpr uint8_t kPreviousCommandPrinting = 0x50;
inline constexpr uint8_t kReceiptIsClosed = 0x55;
inline constexpr uint8_t kWaitingForContinuePrint = 0x58;
inline constexpr uint8_t kDiscountLargerThanReceipt = 0x5A;
inline constexpr uint8_t kTableUndefined = 0x5D;
inline constexpr uint8_t kNegativeReceiptSum = 0x5F;
inline constexpr uint8_t kDepartmentOutOfRange = 0x63;
inline constexpr uint8_t kNoReceiptPaper = 0x6B;
inline constexpr uint8_t kNegativeChargeSum = 0x8C;
inline constexpr uint8_t kNegativeDiscountSum = 0x8D;

// A command refused with a result code, whose text is its message; the handlers raise it
// before they change anything.
class ERefused : public std::runtime_error {
 public:
  explicit ERefused(uint8_t code)
      : std::runtime_error(fiscal::protocol::GetResultText(code)), code_(code) {}
  uint8_t Code() const { return code_; }

 private:
  uint8_t code_;
};

// Raises ERefused(code) unless the condition holds.
inline void Require(bool condition, uint8_t code) {
  if (!condition) throw ERefused(code);
}

}  // namespace emulator
