#pragma once

#include <string>

#include "fiscal/device/printer_types.h"

namespace fiscal::protocol {
class TBinStream;
}

namespace fiscal::device {

// "dd.mm.yyyy" and "hh:mm:ss" as the debug lines show them.
std::string DateText(const TPrinterDate& date);
std::string TimeText(const TPrinterTime& time);
// Three bytes: day, month, year - 2000.
void WriteDate(protocol::TBinStream& stream, const TPrinterDate& date);
// Three bytes: hour, minute, second.
void WriteTime(protocol::TBinStream& stream, const TPrinterTime& time);

}  // namespace fiscal::device
