#pragma once

#include <string>

namespace fiscal::device {

// printf-style text for the debug lines of the typed operations.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The debug line "TFiscalPrinterDevice.<name>" that an operation writes before it sends.
void LogOperation(const char* name);

}  // namespace fiscal::device
