// Status answers come from the printer: any answer data must decode without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fiscal/device/long_printer_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fiscal::device::DecodeLongStatus(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
