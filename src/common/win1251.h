#pragma once

#include <string>
#include <string_view>

namespace common {

// Texts are UTF-8 inside the suite and Windows-1251 on the printer's wire and in client replies.
// Characters without a Windows-1251 code become '?'.
std::string Utf8ToWin1251(std::string_view utf8);
std::string Win1251ToUtf8(std::string_view bytes);

}  // namespace common
