/*
 * Reads the host name and keeps at most its first 15 characters; returns empty when gethostname
 * fails.
 */
#include "platform/computer_name.h"

#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kMaxComputerName = 15;

}  // namespace

std::string ComputerName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return std::string(name).substr(0, kMaxComputerName);
}

}  // namespace platform
