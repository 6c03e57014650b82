#pragma once

#include <string>

namespace printserver::net {

// A reply as it goes on the wire: the code alone, or one line per text line, every line but the
// last as "code-line", the last as "code line", each ended by CR LF. The text (UTF-8) is sent in
// Windows-1251.
std::string FormatReply(int code, const std::string& text);

}  // namespace printserver::net
