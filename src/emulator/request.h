#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fiscal/protocol/bin_stream.h"

namespace emulator {

// The parameters of one command after its code byte. The dispatcher has checked the length,
// so reads past the end (which give zeros) only happen in trailing text fields.
class TRequest {
 public:
  explicit TRequest(std::string_view parameters) : stream_(parameters) {}

  uint8_t Byte() { return stream_.ReadByte(); }
  uint16_t Word() { return stream_.ReadWord(); }
  int64_t Int(int count) { return stream_.ReadInt(count); }
  std::string Raw(int count) { return stream_.ReadString(count); }
  std::string Rest() { return stream_.ReadRest(); }
  // A Windows-1251 text field of count bytes (more when width is larger): the first width
  // characters, trailing zero bytes dropped, as UTF-8.
  std::string Text(int count, int width);

 private:
  fiscal::protocol::TBinStream stream_;
};

}  // namespace emulator
