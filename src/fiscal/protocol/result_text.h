#pragma once

#include <string>

namespace fiscal::protocol {

// The printer's text for a result code; "Unknown error" for codes it does not list.
std::string GetResultText(int code);

}  // namespace fiscal::protocol
