#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "payment/core/driver.h"
#include "payment/gateway/mobile_operator.h"
#include "payment/tallix/tallix46.h"

namespace payment::capi {

// The payment driver object a host creates: IZenpa's members and the headless payment.
class IZenpa {
 public:
  virtual ~IZenpa() = default;
  // The device check, then the payment dialog; the result code (-199 without a fiscal driver).
  virtual int32_t ShowPayDialog(tallix::ITallix46* tallix) = 0;
  virtual int32_t ShowProperties() = 0;
  virtual int32_t Department() const = 0;
  virtual void SetDepartment(int32_t value) = 0;
  // "major.minor.release.build" of the library.
  virtual std::string FileVersion() const = 0;
  virtual int32_t ParentWnd() const = 0;
  virtual void SetParentWnd(int32_t value) = 0;
  virtual int32_t Password() const = 0;
  virtual void SetPassword(int32_t value) = 0;
  virtual int32_t ResultCode() const = 0;
  virtual std::string ResultDescription() const = 0;
  // -1 for true, 0 for false; any non-zero value sets it.
  virtual int16_t TestMode() const = 0;
  virtual void SetTestMode(int32_t value) = 0;
  virtual int32_t XMLSaveParams(const std::string& fileName) = 0;
  virtual int32_t XMLLoadParams(const std::string& fileName) = 0;
};

struct TZenpaOptions {
  // Empty: $XDG_CONFIG_HOME/orvek/zenpa.xml.
  std::filesystem::path paramsFile;
  gateway::TGatewayOptions gateway;
  // Not owned; null: the system clock.
  common::IClock* clock = nullptr;
};

// What the headless payment tells of each step: its name, result code and description.
using TStepReport =
    std::function<void(const std::string& step, int32_t code, const std::string& description)>;

// Shows the payment wizard or the settings dialog; the windows build installs them.
using TDialog =
    std::function<void(core::TDriver& driver, tallix::ITallix46* tallix, int32_t parentWnd)>;

class TZenpa final : public IZenpa {
 public:
  explicit TZenpa(TZenpaOptions options = {});

  int32_t ShowPayDialog(tallix::ITallix46* tallix) override;
  int32_t ShowProperties() override;
  int32_t Department() const override { return driver_.Department(); }
  void SetDepartment(int32_t value) override { driver_.SetDepartment(value); }
  std::string FileVersion() const override;
  int32_t ParentWnd() const override { return parentWnd_; }
  void SetParentWnd(int32_t value) override { parentWnd_ = value; }
  int32_t Password() const override { return driver_.Password(); }
  void SetPassword(int32_t value) override { driver_.SetPassword(value); }
  int32_t ResultCode() const override { return driver_.ResultCode(); }
  std::string ResultDescription() const override { return driver_.ResultDescription(); }
  int16_t TestMode() const override { return driver_.TestMode() ? -1 : 0; }
  void SetTestMode(int32_t value) override { driver_.SetTestMode(value != 0); }
  int32_t XMLSaveParams(const std::string& fileName) override;
  int32_t XMLLoadParams(const std::string& fileName) override;

  // The wizard's work without its window: the device check and the input checks, then the slip,
  // the payment and the receipt, stopping at the first failure. The operator is found by name,
  // else by caption. Returns the result code; each step is reported as it ends.
  int32_t Pay(tallix::ITallix46& tallix, const std::string& phone, const std::string& sum,
              const std::string& operatorName, const TStepReport& report = {});
  // The retry questions of the steps; null answers no.
  void SetRetryQuestion(core::TRetryQuestion askRetry) {
    driver_.SetRetryQuestion(std::move(askRetry));
  }
  void SetPayDialog(TDialog dialog) { payDialog_ = std::move(dialog); }
  void SetPropertiesDialog(TDialog dialog) { propertiesDialog_ = std::move(dialog); }

  core::TDriver& Driver() { return driver_; }
  gateway::TMobileOperator& Gateway() { return gateway_; }

 private:
  // Runs a dialog under the result convention; success once it is closed.
  int32_t RunDialog(const TDialog& dialog, tallix::ITallix46* tallix);

  core::TDriver driver_;
  gateway::TMobileOperator gateway_;
  int32_t parentWnd_ = 0;
  TDialog payDialog_;
  TDialog propertiesDialog_;
};

}  // namespace payment::capi
