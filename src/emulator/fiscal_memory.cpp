/*
 * Builds the factory fiscal memory and finds the later of the last registration and last shift
 * dates.
 */
#include "emulator/fiscal_memory.h"

namespace emulator {

TFiscalMemory TFiscalMemory::Factory() {
  TFiscalMemory memory;
  memory.serial = 12345678;
  memory.registrations.push_back({0, 1, 1234567890, 0, {2024, 1, 1}});
  return memory;
}

std::optional<TDate> TFiscalMemory::LastRecordDate() const {
  std::optional<TDate> last;
  if (!registrations.empty()) last = registrations.back().date;
  if (!shifts.empty() && (!last || shifts.back().date > *last)) last = shifts.back().date;
  return last;
}

}  // namespace emulator
