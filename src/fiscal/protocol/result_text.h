#pragma once

#include <string>

namespace fiscal::protocol {

// The result code of a printer that is still printing the previous command: the same command
// goes out again once printing has ended.
inline constexpr int kResultStillPrinting = 0x50;

// The printer's text for a result code; "Unknown error" for codes it does not list.
std::string GetResultText(int code);

}  // namespace fiscal::protocol
