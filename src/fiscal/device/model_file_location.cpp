/*
 * Searches three places in a fixed order and returns the first that holds a regular file named
 * Models.xml, or an empty path when none does.
 */
#include "fiscal/device/model_file_location.h"

#include "common/log_file.h"

namespace fiscal::device {

namespace {

constexpr const char* kModelFileName = "Models.xml";

}  // namespace

std::filesystem::path FindModelFile() {
  const std::filesystem::path programDir = common::ProgramDirectory();
  const std::filesystem::path candidates[] = {
      programDir / kModelFileName,
      programDir.parent_path() / "share" / "orvek" / kModelFileName,
      std::filesystem::path(ORVEK_DATA_DIR) / kModelFileName,
  };
  for (const auto& candidate : candidates) {
    // With the error_code overload, a location that cannot be examined counts as absent and does
    // not throw.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

}  // namespace fiscal::device
