#pragma once

#include <cstdint>
#include <string>

namespace payment::gateway {

// The members of the payment gateway the driver uses. Every member raises std::runtime_error
// when the call itself fails; the result codes of Start, BeginPayment and Send are the gateway's
// answer (0 for success).
class IMobileOperator {
 public:
  virtual ~IMobileOperator() = default;
  virtual void SetAmountText(const std::string& text) = 0;
  virtual void SetSumText(const std::string& text) = 0;
  virtual void SetPhoneNumber(const std::string& text) = 0;
  virtual void SetOperatorName(const std::string& text) = 0;
  virtual std::string PaymentNumber() = 0;
  virtual std::string ErrorText() = 0;
  virtual int32_t Start() = 0;
  virtual int32_t BeginPayment() = 0;
  virtual int32_t Send() = 0;
};

}  // namespace payment::gateway
