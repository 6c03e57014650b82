#pragma once

#include <string>

namespace platform {

// The network name of this computer, at most 15 characters; empty when the system cannot tell.
std::string ComputerName();

}  // namespace platform
