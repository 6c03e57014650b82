#pragma once

#include <string>
#include <string_view>

namespace payment::xml {

// Attribute values and texts in the file: "&", "<", ">" and the double quote as entities, a CR LF
// line break as "<br/>"; every other character as it is.
std::string EncodeValue(std::string_view value);
// "<br/>" first, then "&lt;", "&gt;", "&quot;" and "&amp;" last.
std::string DecodeValue(std::string_view value);

}  // namespace payment::xml
