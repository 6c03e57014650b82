/*
 * Builds the program's version from the ORVEK_VERSION_* macros and formats its four numbers joined
 * by dots, major first.
 */
#include "common/version.h"

namespace common {

TVersion ProgramVersion() {
  return {ORVEK_VERSION_MAJOR, ORVEK_VERSION_MINOR, ORVEK_VERSION_PATCH, ORVEK_VERSION_TWEAK};
}

std::string VersionString() {
  const TVersion v = ProgramVersion();
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.release) +
         "." + std::to_string(v.build);
}

}  // namespace common
