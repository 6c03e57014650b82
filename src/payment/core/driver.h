#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "payment/core/cell_operator.h"
#include "payment/core/number_text.h"

namespace payment::core {

// Asks the cashier a yes-or-no question: a caption and a text of one or more lines (CR LF).
// Answers true for yes.
using TRetryQuestion = std::function<bool(const std::string& caption, const std::string& text)>;

struct TDriverOptions {
  // Empty: DefaultParamsFile().
  std::filesystem::path paramsFile;
  // Every wait of the printing and the date and time on the documents; null: the system clock.
  // Not owned.
  common::IClock* clock = nullptr;
  // Null: every retry question is answered no.
  TRetryQuestion askRetry;
};

// $XDG_CONFIG_HOME/orvek/zenpa.xml (~/.config when it is not set).
std::filesystem::path DefaultParamsFile();

// The payment driver's state: its parameters and parameter file, the input of one payment, the
// operator list and the outcome of the last operation. Every operation that reports ends in
// ResultCode and ResultDescription: 0 "Ошибок нет", an EDriverError's code and message, or -199
// and the message of any other failure; none raises.
class TDriver {
 public:
  static constexpr int32_t kOtherError = -199;
  static constexpr int kLeftMargin = 2;

  explicit TDriver(TDriverOptions options = {});
  // Saves the parameter file unless its last load found it broken: the user's file is kept.
  ~TDriver();
  TDriver(const TDriver&) = delete;
  TDriver& operator=(const TDriver&) = delete;

  int32_t ResultCode() const { return resultCode_; }
  const std::string& ResultDescription() const { return resultDescription_; }
  int32_t SetSuccess();
  // Applies the result convention to a caught failure and returns the new code.
  int32_t SetError(const std::exception& error);

  // The parameter file named at creation, or another one; each returns the result code.
  int32_t LoadParams() { return LoadParamsFrom(paramsFile_); }
  int32_t SaveParams() { return SaveParamsTo(paramsFile_); }
  int32_t LoadParamsFrom(const std::filesystem::path& path);
  int32_t SaveParamsTo(const std::filesystem::path& path);
  const std::filesystem::path& ParamsFile() const { return paramsFile_; }

  // Input checks; each sets the result and returns its code.
  int32_t CheckPhone();
  int32_t CheckSum();
  int32_t CheckInput();
  // The sum less the current operator's commission, rounded to the unit, ties to even.
  TCurrency CreditedAmount(TCurrency sum) const;
  // Raises std::out_of_range "Неверный индекс оператора." for an index outside the list.
  TCellOperator& CurrentOperator() const;
  // "Ошибка при <operation>: <message>." and "Повторить операцию ?"; true for yes.
  bool AskRetry(const std::string& operation, const std::string& message) const;

  TCellOperators& Operators() { return operators_; }
  const TCellOperators& Operators() const { return operators_; }
  int32_t Department() const { return department_; }
  void SetDepartment(int32_t value) { department_ = value; }
  int32_t Password() const { return password_; }
  void SetPassword(int32_t value) { password_ = value; }
  bool TestMode() const { return testMode_; }
  void SetTestMode(bool value) { testMode_ = value; }
  const std::string& TerminalID() const { return terminalID_; }
  void SetTerminalID(std::string value) { terminalID_ = std::move(value); }
  const std::string& SlipHeader() const { return slipHeader_; }
  void SetSlipHeader(std::string value) { slipHeader_ = std::move(value); }
  const std::string& SlipFooter() const { return slipFooter_; }
  void SetSlipFooter(std::string value) { slipFooter_ = std::move(value); }
  const std::string& PhoneNumber() const { return phoneNumber_; }
  void SetPhoneNumber(std::string value) { phoneNumber_ = std::move(value); }
  const std::string& SumText() const { return sumText_; }
  void SetSumText(std::string value) { sumText_ = std::move(value); }
  int OperatorIndex() const { return operatorIndex_; }
  void SetOperatorIndex(int value) { operatorIndex_ = value; }
  const std::string& PaymentNumber() const { return paymentNumber_; }
  void SetPaymentNumber(std::string value) { paymentNumber_ = std::move(value); }
  void SetRetryQuestion(TRetryQuestion askRetry) { askRetry_ = std::move(askRetry); }
  // The sum text as currency; raises EDriverError -2 when it is no number.
  TCurrency SumValue() const;

  // The document being printed: its lines, the characters a line holds, the margin before each
  // line and the time the slip was printed, which the receipt shows again.
  std::vector<std::string>& SlipLines() { return slipLines_; }
  int LineWidth() const { return lineWidth_; }
  void SetLineWidth(int value) { lineWidth_ = value; }
  int LeftMargin() const { return leftMargin_; }
  const common::TLocalTime& OperationTime() const { return operationTime_; }
  void SetOperationTime(const common::TLocalTime& value) { operationTime_ = value; }
  common::IClock& Clock() const { return clock_; }

 private:
  // Terminal "1", no header or footer, no operators.
  void ResetParams();

  common::TLocalTime operationTime_{};
  std::filesystem::path paramsFile_;
  std::vector<std::string> slipLines_;
  int lineWidth_ = 0;
  int32_t resultCode_ = 0;
  std::string resultDescription_;
  TCellOperators operators_;
  int leftMargin_ = kLeftMargin;
  std::string sumText_;
  int32_t password_ = 79;
  std::string slipHeader_;
  std::string slipFooter_;
  std::string terminalID_ = "1";
  int32_t department_ = 1;
  bool testMode_ = false;
  std::string paymentNumber_;
  std::string phoneNumber_;
  int operatorIndex_ = 0;
  common::IClock& clock_;
  TRetryQuestion askRetry_;
  bool keepParamsFile_ = false;  // its last load found it broken
};

}  // namespace payment::core
