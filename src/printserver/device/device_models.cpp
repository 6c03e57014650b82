// The model the printer reports, and the link beneath the device.
#include "common/log_file.h"
#include "printserver/device/bin_stream.h"
#include "printserver/device/fiscal_printer_device.h"
#include "printserver/device/text_format.h"

namespace printserver::device {

namespace {

// The code byte of the metrics request, which is sent as a one-byte request.
constexpr uint8_t kGetDeviceMetrics = 0xFC;

// These overloads choose how a value is written: flags as True or False, numbers in decimal, and
// text as it is.
std::string Text(bool value) { return value ? "True" : "False"; }
std::string Text(int64_t value) { return std::to_string(value); }
std::string Text(const std::string& value) { return value; }

// One debug line a field, in the field order of the model record.
void LogModel(const TModelInfo& m) {
  auto& log = common::Log();
  // Every line is prefixed with "Model." and the field name.
  auto line = [&log](const char* name, const auto& value) {
    log.Debug(std::string("Model.") + name + ": " + Text(value));
  };
  // Separator lines bracket the model block in the debug log.
  log.Debug(common::TLogFile::Separator());
  // Numeric fields are widened to int64_t at each call, so they reach the decimal overload and not
  // the bool one.
  line("ID", int64_t{m.ID});
  line("Name", m.Name);
  line("CapShortEcrStatus", m.CapShortEcrStatus);
  line("CapCoverSensor", m.CapCoverSensor);
  line("CapJrnPresent", m.CapJrnPresent);
  line("CapJrnEmptySensor", m.CapJrnEmptySensor);
  line("CapJrnNearEndSensor", m.CapJrnNearEndSensor);
  line("CapRecPresent", m.CapRecPresent);
  line("CapRecEmptySensor", m.CapRecEmptySensor);
  line("CapRecNearEndSensor", m.CapRecNearEndSensor);
  line("CapSlpFullSlip", m.CapSlpFullSlip);
  line("CapSlpEmptySensor", m.CapSlpEmptySensor);
  line("CapSlpFiscalDocument", m.CapSlpFiscalDocument);
  line("CapSlpNearEndSensor", m.CapSlpNearEndSensor);
  line("CapSlpPresent", m.CapSlpPresent);
  line("CapSetHeader", m.CapSetHeader);
  line("CapSetTrailer", m.CapSetTrailer);
  line("CapRecLever", m.CapRecLever);
  line("CapJrnLever", m.CapJrnLever);
  line("CapFixedTrailer", m.CapFixedTrailer);
  line("CapDisableTrailer", m.CapDisableTrailer);
  line("DisableTrailerField", int64_t{m.DisableTrailerField});
  line("NumHeaderLines", int64_t{m.NumHeaderLines});
  line("NumTrailerLines", int64_t{m.NumTrailerLines});
  line("StartHeaderLine", int64_t{m.StartHeaderLine});
  line("StartTrailerLine", int64_t{m.StartTrailerLine});
  line("BaudRates", m.BaudRates);
  line("PrintWidth", int64_t{m.PrintWidth});
  line("CutTypeField", int64_t{m.CutTypeField});
  line("MaxGraphicsWidth", int64_t{m.MaxGraphicsWidth});
  line("MaxGraphicsHeight", int64_t{m.MaxGraphicsHeight});
  line("RecFormatEnabledField", int64_t{m.RecFormatEnabledField});
  line("CapFullCut", m.CapFullCut);
  line("CapPartialCut", m.CapPartialCut);
  log.Debug(common::TLogFile::Separator());
}

}  // namespace

TDeviceMetrics TFiscalPrinterDevice::GetDeviceMetrics() {
  common::Log().Debug("TFiscalPrinterDevice.GetDeviceMetrics");
  // The answer is read in order: six single bytes, then the rest of the answer.
  TBinStream answer(ExecuteChecked(std::string(1, static_cast<char>(kGetDeviceMetrics))));
  TDeviceMetrics metrics;
  metrics.DeviceType = answer.ReadByte();
  metrics.DeviceSubtype = answer.ReadByte();
  metrics.ProtocolVersion = answer.ReadByte();
  metrics.ProtocolSubversion = answer.ReadByte();
  metrics.Model = answer.ReadByte();
  metrics.Language = answer.ReadByte();
  // The name is whatever follows the six bytes, so its length depends on the answer's length. It
  // is converted from printer text to UTF-8.
  metrics.Name = PrinterTextToUtf8(answer.ReadRest());
  return metrics;
}

void TFiscalPrinterDevice::UpdateModel() {
  // The model is reset before the request. If GetDeviceMetrics throws, model_ stays at the
  // default. An unknown model number also keeps the default, and either way the logged fields
  // match model_.
  model_ = DefaultModel();
  const TDeviceMetrics metrics = GetDeviceMetrics();
  if (const TPrinterModel* found = models_.Find(metrics.Model)) model_ = found->Info();
  LogModel(model_);
}

int TFiscalPrinterDevice::PrintWidth() const {
  // A model that reports a zero width falls back to kDefaultPrintWidth.
  return model_.PrintWidth == 0 ? kDefaultPrintWidth : model_.PrintWidth;
}

// The link calls from here on pass straight through to the shared link.
void TFiscalPrinterDevice::Connect(int32_t baudRate, int32_t timeoutMs) {
  link_->Connect(baudRate, timeoutMs);
}

void TFiscalPrinterDevice::Disconnect() { link_->Disconnect(); }

void TFiscalPrinterDevice::Close() { link_->Close(); }

void TFiscalPrinterDevice::Reserved4(int32_t value) { link_->Reserved4(value); }

}  // namespace printserver::device
