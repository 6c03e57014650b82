// The model file is edited by hand beside the program: any content must load without harm, every
// model taken from it must be one the device can use, and the built-in models are always there.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fiscal/device/load_printer_models.h"
#include "fiscal/device/printer_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/orvek-models-fuzz-" + std::to_string(getpid()) + ".xml";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const auto models = fiscal::device::LoadPrinterModels(path);
  // Find gives the first model of an ID, whatever else the file held.
  for (int i = 0; i < models->Count(); ++i) {
    if (models->Find(models->Items(i).Info().ID) == nullptr) std::abort();
  }
  for (const auto& builtIn : fiscal::device::BuiltInModels()) {
    if (models->Find(builtIn.ID) == nullptr) std::abort();
  }
  return 0;
}
