#pragma once

#include <functional>
#include <memory>
#include <string>

#include "payment/core/number_text.h"
#include "payment/gateway/gateway_plugin.h"
#include "payment/gateway/mobile_operator_interface.h"

namespace payment::core {
class TDriver;
}

namespace payment::gateway {

// The driver's binding to the payment gateway: created with the driver, it loads and starts the
// gateway at once when it can; a gateway that is missing or fails to start is tried again at the
// first payment.
class TMobileOperator {
 public:
  // Asks whether to try a failed operation again: the operation's name and the failure's text.
  using TAskRetry = std::function<bool(const std::string& operation, const std::string& message)>;

  explicit TMobileOperator(TGatewayOptions options);
  TMobileOperator(const TMobileOperator&) = delete;
  TMobileOperator& operator=(const TMobileOperator&) = delete;

  // The gateway, loaded and started when needed.
  IMobileOperator& Acquire();
  // Raises EDriverError with the code and the gateway's error text for a non-zero code.
  void CheckCode(int32_t code);
  // BeginPayment, the four values, Send and the payment number.
  void SendOnce();
  // SendOnce, again as long as a failure is answered yes.
  void SendWithRetry(const TAskRetry& askRetry);

  bool Started() const { return started_; }
  core::TCurrency CreditedAmount() const { return creditedAmount_; }
  void SetCreditedAmount(core::TCurrency value) { creditedAmount_ = value; }
  const std::string& PaymentNumber() const { return paymentNumber_; }
  const std::string& PhoneNumber() const { return phoneNumber_; }
  void SetPhoneNumber(std::string value) { phoneNumber_ = std::move(value); }
  core::TCurrency Sum() const { return sum_; }
  void SetSum(core::TCurrency value) { sum_ = value; }
  const std::string& OperatorName() const { return operatorName_; }
  void SetOperatorName(std::string value) { operatorName_ = std::move(value); }

 private:
  const TGatewayOptions options_;
  std::unique_ptr<IMobileOperator> gateway_;
  bool started_ = false;
  core::TCurrency creditedAmount_ = 0;
  std::string paymentNumber_;
  std::string phoneNumber_;
  core::TCurrency sum_ = 0;
  std::string operatorName_;
};

// The third step of a payment: in test mode nothing; else the sum less the commission of the
// current operator goes to the gateway with the sum, the phone and the operator's name, and the
// gateway's payment number into the driver. Sets the driver's result and returns its code.
int32_t SendPayment(core::TDriver& driver, TMobileOperator& binding);

}  // namespace payment::gateway
