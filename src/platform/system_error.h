#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A failed operating-system call: the system's own message and its error code.
class ESystemError : public std::runtime_error {
 public:
  ESystemError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// ESystemError for the current errno, "<message> (<code>)"-free: the text is strerror's.
[[noreturn]] void ThrowLastError();

}  // namespace platform
