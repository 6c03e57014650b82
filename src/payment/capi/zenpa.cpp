/*
 * Implements TZenpa, the object behind the C handle, which owns the core driver and the
 * mobile-operator gateway. Properties are forwarded to the driver. Dialogs and the headless
 * payment report through the driver's result convention: SetSuccess and SetError record the code
 * and description and return the code, which ResultCode and ResultDescription then read. Pay puts
 * the phone, sum and operator index into the driver, then runs five steps in order, reporting each
 * one and stopping at the first non-zero code.
 */
#include "payment/capi/zenpa.h"

#include <stdexcept>

#include "common/version.h"
#include "payment/tallix/slip_printer.h"

namespace payment::capi {

namespace {

constexpr const char* kNoFiscalDriver = "Фискальный драйвер не задан";
constexpr const char* kNoDialogs = "Окна драйвера платежей в этой сборке нет";

// Only the parameters file and the clock reach the driver; the gateway options go to gateway_
// instead.
core::TDriverOptions DriverOptions(const TZenpaOptions& options) {
  core::TDriverOptions driverOptions;
  driverOptions.paramsFile = options.paramsFile;
  driverOptions.clock = options.clock;
  return driverOptions;
}

}  // namespace

// driver_ is declared before gateway_, so DriverOptions reads options before options.gateway is
// moved from.
TZenpa::TZenpa(TZenpaOptions options)
    : driver_(DriverOptions(options)), gateway_(std::move(options.gateway)) {}

int32_t TZenpa::RunDialog(const TDialog& dialog, tallix::ITallix46* tallix) {
  try {
    // An empty TDialog, meaning no build installed one, becomes a recorded error instead of a call
    // on an empty std::function.
    if (!dialog) throw std::runtime_error(kNoDialogs);
    dialog(driver_, tallix, parentWnd_);
    // Success means only that the dialog returned; anything it did or refused inside is left to
    // the dialog itself.
    return driver_.SetSuccess();
  } catch (const std::exception& error) {
    return driver_.SetError(error);
  }
}

int32_t TZenpa::ShowPayDialog(tallix::ITallix46* tallix) {
  // Without a device the dialog is neither checked nor shown.
  if (tallix == nullptr) return driver_.SetError(std::runtime_error(kNoFiscalDriver));
  // On a failed device check, the driver's current result code is returned and the dialog is not
  // opened.
  if (tallix::PreCheck(driver_, *tallix) != 0) return driver_.ResultCode();
  return RunDialog(payDialog_, tallix);
}

// The settings dialog gets no device.
int32_t TZenpa::ShowProperties() { return RunDialog(propertiesDialog_, nullptr); }

std::string TZenpa::FileVersion() const {
  const common::TVersion version = common::ProgramVersion();
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.release) + "." + std::to_string(version.build);
}

int32_t TZenpa::XMLSaveParams(const std::string& fileName) {
  return driver_.SaveParamsTo(fileName);
}

int32_t TZenpa::XMLLoadParams(const std::string& fileName) {
  return driver_.LoadParamsFrom(fileName);
}

int32_t TZenpa::Pay(tallix::ITallix46& tallix, const std::string& phone, const std::string& sum,
                    const std::string& operatorName, const TStepReport& report) {
  driver_.SetPhoneNumber(phone);
  driver_.SetSumText(sum);
  core::TCellOperators& operators = driver_.Operators();
  // The name is tried first and the caption only if no name matches; both lookups ignore letter
  // case.
  const core::TCellOperator* chosen = operators.FindByName(operatorName);
  if (chosen == nullptr) chosen = operators.FindByCaption(operatorName);
  int index = -1;
  // The index is found by comparing addresses, so at most one element matches. -1 is stored when
  // neither lookup found anything.
  for (size_t i = 0; i < operators.Count(); ++i) {
    if (&operators.Item(i) == chosen) index = static_cast<int>(i);
  }
  driver_.SetOperatorIndex(index);

  // The lambdas capture by reference and run in the array's order, so a payment is sent only after
  // the slip has printed, and a receipt is printed only after the payment succeeded.
  const std::pair<const char*, std::function<int32_t()>> steps[] = {
      {"Проверка ФР", [&] { return tallix::PreCheck(driver_, tallix); }},
      {"Заполнение полей", [&] { return driver_.CheckInput(); }},
      {"Печать слипа", [&] { return tallix::PrintSlip(driver_, tallix); }},
      {"Отправка платежа", [&] { return gateway::SendPayment(driver_, gateway_); }},
      {"Печать чека", [&] { return tallix::PrintReceipt(driver_, tallix); }},
  };
  for (const auto& [name, step] : steps) {
    const int32_t code = step();
    // The report comes after every step, the successful ones too, with the description the driver
    // holds at that moment.
    if (report) report(name, code, driver_.ResultDescription());
    if (code != 0) return code;
  }
  return 0;
}

}  // namespace payment::capi
