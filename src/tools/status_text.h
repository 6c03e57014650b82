#pragma once

#include <string>

#include "fiscal/device/long_printer_status.h"
#include "fiscal/device/model_info.h"
#include "fiscal/device/printer_types.h"

namespace tools {

// What a mode or submode byte means, in a few words.
std::string ModeText(uint8_t mode);
std::string SubmodeText(uint8_t submode);
// The printer's long status as lines of "Label: value" for a person to read.
std::string StatusReport(const fiscal::device::TLongPrinterStatus& status);
// The device's own description and every field of the model chosen for it.
std::string ModelReport(const fiscal::device::TDeviceMetrics& metrics,
                        const fiscal::device::TModelInfo& model);

}  // namespace tools
