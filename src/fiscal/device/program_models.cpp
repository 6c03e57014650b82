/*
 * Decides which model list a program starts with. A file the caller names must exist and is
 * loaded. Otherwise the first regular file among three fixed places is loaded, and with none found
 * the built-in list is returned.
 */
#include "fiscal/device/program_models.h"

#include <stdexcept>

#include "common/log_file.h"
#include "fiscal/device/load_printer_models.h"

namespace fiscal::device {

namespace {

constexpr const char* kModelFileName = "Models.xml";

// The error_code overload stops a path that cannot be examined from throwing; such a path simply
// counts as absent.
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::filesystem::path FindModelFile() {
  const std::filesystem::path programDir = common::ProgramDirectory();
  const std::filesystem::path candidates[] = {
      programDir / kModelFileName,
      programDir.parent_path() / "share" / "orvek" / kModelFileName,
      std::filesystem::path(ORVEK_DATA_DIR) / kModelFileName,
  };
  for (const auto& candidate : candidates) {
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

std::shared_ptr<const TPrinterModels> LoadProgramModels(const std::filesystem::path& chosen) {
  if (!chosen.empty()) {
    if (!IsFile(chosen)) throw std::runtime_error("Model file not found: " + chosen.string());
    return LoadPrinterModels(chosen);
  }
  const std::filesystem::path found = FindModelFile();
  return found.empty() ? BuiltInPrinterModels() : LoadPrinterModels(found);
}

}  // namespace fiscal::device
