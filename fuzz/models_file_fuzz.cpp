// The model file is edited by hand beside the program: any content must load without harm, and
// every model taken from it must be one the device can use.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fiscal/device/printer_models.h"
#include "fiscal/device/xml_model_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/orvek-models-fuzz-" + std::to_string(getpid()) + ".xml";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fiscal::device::TPrinterModels models;
  fiscal::device::TXmlModelFormat().LoadModels(path, models);
  // Find gives the first model of an ID, whatever else the file held.
  for (int i = 0; i < models.Count(); ++i) {
    if (models.Find(models.Items(i).Info().ID) == nullptr) std::abort();
  }
  return 0;
}
