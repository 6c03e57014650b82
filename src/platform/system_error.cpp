/*
 * Turns errno into an ESystemError carrying the code and strerror's text, or a fixed message when
 * errno is zero.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

void ThrowLastError() {
  const int code = errno;
  throw ESystemError(code, code == 0 ? std::string("An operating-system call failed")
                                     : std::string(std::strerror(code)));
}

}  // namespace platform
