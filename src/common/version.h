/*
 * Declares the program's four-part version and its dotted text form.
 */
#pragma once

#include <string>

namespace common {

struct TVersion {
  int major = 0;
  int minor = 0;
  int release = 0;
  int build = 0;
};

TVersion ProgramVersion();
// "major.minor.release.build"
std::string VersionString();

}  // namespace common
