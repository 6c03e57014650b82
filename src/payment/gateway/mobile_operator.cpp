/*
 * Binds the driver to a gateway plugin and sends one payment through it. Acquire loads the gateway
 * and runs Start only when they have not yet succeeded, so the constructor's early attempt and
 * every later call share gateway_ and started_, and a failed load or start is tried again on the
 * next Acquire. SendOnce passes the stored values to the gateway and keeps its payment number.
 * SendWithRetry repeats SendOnce while the caller agrees, and SendPayment fills the values from
 * the driver and turns any exception into the driver's result.
 */
#include "payment/gateway/mobile_operator.h"

#include "common/driver_error.h"
#include "payment/core/driver.h"
#include "payment/core/texts.h"

namespace payment::gateway {

TMobileOperator::TMobileOperator(TGatewayOptions options) : options_(std::move(options)) {
  try {
    Acquire();
  } catch (const std::exception&) {
    // Noticed when a payment is sent.
  }
}

IMobileOperator& TMobileOperator::Acquire() {
  if (!gateway_) gateway_ = LoadGateway(options_);
  if (!started_) {
    // started_ is set only after CheckCode passes, so a non-zero Start code leaves it false and
    // the next Acquire calls Start again.
    CheckCode(gateway_->Start());
    started_ = true;
  }
  return *gateway_;
}

void TMobileOperator::CheckCode(int32_t code) {
  if (code == 0) return;
  const std::string text = gateway_ ? gateway_->ErrorText() : std::string();
  throw common::EDriverError(code,
                             core::FillText(core::kGatewayError, {std::to_string(code), text}));
}

void TMobileOperator::SendOnce() {
  CheckCode(Acquire().BeginPayment());
  Acquire().SetAmountText(core::FormatCurrency(creditedAmount_));
  Acquire().SetSumText(core::FormatCurrency(sum_));
  Acquire().SetOperatorName(operatorName_);
  Acquire().SetPhoneNumber(phoneNumber_);
  CheckCode(Acquire().Send());
  paymentNumber_ = Acquire().PaymentNumber();
}

void TMobileOperator::SendWithRetry(const TAskRetry& askRetry) {
  for (;;) {
    try {
      SendOnce();
      return;
    } catch (const std::exception& error) {
      if (!askRetry(core::kSendingPayment, error.what())) throw;
    }
  }
}

int32_t SendPayment(core::TDriver& driver, TMobileOperator& binding) {
  try {
    if (!driver.TestMode()) {
      const core::TCurrency sum = driver.SumValue();
      binding.SetCreditedAmount(driver.CreditedAmount(sum));
      binding.SetSum(sum);
      binding.SetPhoneNumber(driver.PhoneNumber());
      binding.SetOperatorName(driver.CurrentOperator().Name());
      binding.SendWithRetry([&](const std::string& operation, const std::string& message) {
        return driver.AskRetry(operation, message);
      });
      driver.SetPaymentNumber(binding.PaymentNumber());
    }
    return driver.SetSuccess();
  } catch (const std::exception& error) {
    return driver.SetError(error);
  }
}

}  // namespace payment::gateway
