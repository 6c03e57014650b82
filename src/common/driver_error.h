#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace common {

// A failure that carries the result code a client sees besides its message.
class EDriverError : public std::runtime_error {
 public:
  EDriverError(int32_t code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  int32_t Code() const { return code_; }

 private:
  int32_t code_;
};

}  // namespace common
