#pragma once

#include <string>

namespace printserver::device {

// printf-style text for the debug lines of the typed operations.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace printserver::device
