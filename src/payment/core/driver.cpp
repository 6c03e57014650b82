/*
 * Implements the driver's result convention, its input checks and the commission arithmetic. The
 * constructor resets the parameters and then loads the parameter file, so a missing file, a broken
 * file or one without a Zenpa element leaves terminal "1", empty slip texts and no operators. Each
 * check ends in SetSuccess or SetError, so ResultCode and ResultDescription always describe the
 * last check run. CheckInput runs the phone check first and returns at the first failure.
 */
#include "payment/core/driver.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "common/driver_error.h"
#include "common/ini_file.h"
#include "payment/core/texts.h"

namespace payment::core {

namespace {

constexpr int32_t kSumError = -2;
constexpr int32_t kPhoneError = -3;
// In 1/10000 units: 10 roubles is 100000 and 30000 roubles is 300000000, both inclusive.
constexpr TCurrency kMinSum = 10 * kCurrencyScale;
constexpr TCurrency kMaxSum = 30000 * kCurrencyScale;

}  // namespace

std::filesystem::path DefaultParamsFile() {
  return common::DefaultConfigPath("zenpa").replace_extension(".xml");
}

TDriver::TDriver(TDriverOptions options)
    : paramsFile_(options.paramsFile.empty() ? DefaultParamsFile() : options.paramsFile),
      clock_(options.clock ? *options.clock : common::SystemClock()),
      askRetry_(std::move(options.askRetry)) {
  // Reset first: a failed load throws before any field is assigned, so the defaults stay.
  ResetParams();
  LoadParams();
  department_ = 1;
  password_ = 79;
  leftMargin_ = kLeftMargin;
}

TDriver::~TDriver() {
  if (!keepParamsFile_) SaveParams();
}

void TDriver::ResetParams() {
  terminalID_ = "1";
  slipHeader_.clear();
  slipFooter_.clear();
  operators_.Clear();
}

int32_t TDriver::SetSuccess() {
  resultCode_ = 0;
  resultDescription_ = kNoErrors;
  return resultCode_;
}

int32_t TDriver::SetError(const std::exception& error) {
  // A driver error keeps its own code (-2, -3); every other exception becomes kOtherError, -199.
  if (const auto* driverError = dynamic_cast<const common::EDriverError*>(&error)) {
    resultCode_ = driverError->Code();
  } else {
    resultCode_ = kOtherError;
  }
  resultDescription_ = error.what();
  return resultCode_;
}

int32_t TDriver::CheckPhone() {
  // Characters, not bytes: a Cyrillic letter is two bytes of UTF-8 but one character typed.
  const size_t characters = static_cast<size_t>(std::count_if(
      phoneNumber_.begin(), phoneNumber_.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  // Counts every byte except UTF-8 continuation bytes (10xxxxxx). "9161234567" counts 10, while a
  // 10-character number holding a Cyrillic letter passes this check and fails the digit loop
  // below.
  if (characters != 10) return SetError(common::EDriverError(kPhoneError, kPhoneLength));
  for (char c : phoneNumber_) {
    if (c < '0' || c > '9') return SetError(common::EDriverError(kPhoneError, kPhoneDigits));
  }
  return SetSuccess();
}

TCurrency TDriver::SumValue() const {
  const std::optional<TCurrency> sum = ParseCurrency(sumText_);
  if (!sum) throw common::EDriverError(kSumError, kSumNotNumber);
  return *sum;
}

int32_t TDriver::CheckSum() {
  try {
    const TCurrency sum = SumValue();
    // "9.99" parses to 99900, below kMinSum, and fails; "30000" equals kMaxSum and passes.
    if (sum < kMinSum || sum > kMaxSum) throw common::EDriverError(kSumError, kSumRange);
    return SetSuccess();
  } catch (const std::exception& error) {
    // Catches the -2 from SumValue as well as the range error, so CheckSum never raises.
    return SetError(error);
  }
}

int32_t TDriver::CheckInput() {
  const int32_t code = CheckPhone();
  // The sum is checked only after the phone passes, and the result fields show the first failure.
  return code != 0 ? code : CheckSum();
}

TCurrency TDriver::CreditedAmount(TCurrency sum) const {
  const double value = static_cast<double>(sum);
  // Computed in double and rounded to whole 1/10000 units. For sum 1000000 (100 roubles) and
  // percent 2.5, the result is 1000000 - 25000 = 975000.
  return static_cast<TCurrency>(RoundHalfEven(value - CurrentOperator().Percent() * value / 100));
}

TCellOperator& TDriver::CurrentOperator() const {
  // Both negative indexes and indexes at or past Count() are rejected before Item is reached.
  if (operatorIndex_ < 0 || static_cast<size_t>(operatorIndex_) >= operators_.Count()) {
    throw std::out_of_range(kBadOperatorIndex);
  }
  return const_cast<TCellOperators&>(operators_).Item(static_cast<size_t>(operatorIndex_));
}

bool TDriver::AskRetry(const std::string& operation, const std::string& message) const {
  // With no callback every question counts as no, so callers do not retry.
  if (!askRetry_) return false;
  return askRetry_(kCaption, FillText(kRetryQuestion, {operation, message}));
}

}  // namespace payment::core
