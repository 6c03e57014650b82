// Settings files are edited by hand: any content must load, saving it unchanged must give back the
// same bytes, and what is saved must load again to the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "common/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/orvek-settings-fuzz-" + std::to_string(getpid()) + ".ini";
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << input;
  const common::TIniFile first = common::TIniFile::Load(path);
  first.Save(path);
  std::ifstream saved(path, std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(saved), {}) != input) std::abort();
  const common::TIniFile second = common::TIniFile::Load(path);
  for (const char* section : {"Params", "Ports", ""}) {
    if (first.Section(section) != second.Section(section)) std::abort();
  }
  return 0;
}
