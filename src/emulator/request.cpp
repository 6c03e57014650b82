#include "emulator/request.h"

#include <algorithm>

#include "common/win1251.h"

namespace emulator {

std::string TRequest::Text(int count, int width) {
  // Hosts send texts for printers wider than the field unshortened, so a trailing text may be
  // longer than its field.
  std::string bytes = stream_.ReadString(std::max(count, width));
  if (width >= 0 && bytes.size() > static_cast<size_t>(width)) bytes.resize(width);
  bytes.erase(bytes.find_last_not_of('\0') + 1);
  return common::Win1251ToUtf8(bytes);
}

}  // namespace emulator
