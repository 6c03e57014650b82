// The model the printer reports, and the link beneath the device.
#include "common/log_file.h"
#include "common/win1251.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/model_fields.h"
#include "fiscal/device/text_format.h"
#include "fiscal/protocol/bin_stream.h"

namespace fiscal::device {

namespace {

constexpr uint8_t kGetDeviceMetrics = 0xFC;

// One debug line a field, between separators.
void LogModel(const TModelInfo& model) {
  auto& log = common::Log();
  log.Debug(common::TLogFile::Separator());
  for (const auto& [name, value] : ModelFields(model)) log.Debug("Model." + name + ": " + value);
  log.Debug(common::TLogFile::Separator());
}

}  // namespace

// Sends the single byte 0xFC. The answer holds six one-byte fields in fixed order, and everything
// after them is the device name in Windows-1251.
TDeviceMetrics TFiscalPrinterDevice::GetDeviceMetrics() {
  common::Log().Debug("TFiscalPrinterDevice.GetDeviceMetrics");
  protocol::TBinStream answer(ExecuteChecked(std::string(1, static_cast<char>(kGetDeviceMetrics))));
  TDeviceMetrics metrics;
  metrics.DeviceType = answer.ReadByte();
  metrics.DeviceSubtype = answer.ReadByte();
  metrics.ProtocolVersion = answer.ReadByte();
  metrics.ProtocolSubversion = answer.ReadByte();
  metrics.Model = answer.ReadByte();
  metrics.Language = answer.ReadByte();
  metrics.Name = common::Win1251ToUtf8(answer.ReadRest());
  return metrics;
}

void TFiscalPrinterDevice::UpdateModel() {
  // The default is set before the query. If GetDeviceMetrics raises, or the reported model number
  // isn't in the list, model_ stays the default.
  model_ = DefaultModel();
  const TDeviceMetrics metrics = GetDeviceMetrics();
  if (const TPrinterModel* found = models_->Find(metrics.Model)) model_ = found->Info();
  LogModel(model_);
}

int TFiscalPrinterDevice::PrintWidth() const {
  // A model with no width given (0) falls back to kDefaultPrintWidth.
  return model_.PrintWidth == 0 ? kDefaultPrintWidth : model_.PrintWidth;
}

void TFiscalPrinterDevice::Connect(int32_t baudRate, int32_t timeoutMs) {
  // Connection control passes straight to the link beneath the device.
  link_->Connect(baudRate, timeoutMs);
}

void TFiscalPrinterDevice::Disconnect() { link_->Disconnect(); }

void TFiscalPrinterDevice::Close() { link_->Close(); }

void TFiscalPrinterDevice::Reserved4(int32_t value) { link_->Reserved4(value); }

}  // namespace fiscal::device
