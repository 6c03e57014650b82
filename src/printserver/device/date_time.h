#pragma once

#include <string>

#include "printserver/device/printer_types.h"

namespace printserver::device {

class TBinStream;

// "dd.mm.yyyy" and "hh:mm:ss" as the debug lines show them.
std::string DateText(const TPrinterDate& date);
std::string TimeText(const TPrinterTime& time);
// Three bytes: day, month, year - 2000.
void WriteDate(TBinStream& stream, const TPrinterDate& date);
// Three bytes: hour, minute, second.
void WriteTime(TBinStream& stream, const TPrinterTime& time);

}  // namespace printserver::device
