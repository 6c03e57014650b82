#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace printserver::device {

// Command data too long for the one-byte length of a frame.
class EFrameTooLong : public std::length_error {
 public:
  using std::length_error::length_error;
};

// Wraps command data into a link frame: STX, LEN, data, LRC over LEN and data.
class TPrinterFrame {
 public:
  TPrinterFrame() = delete;
  static constexpr size_t kMaxDataLength = 255;

  static char GetCRC(std::string_view bytes);
  // Raises EFrameTooLong for more than 255 data bytes: the length byte could not tell them.
  static std::string Encode(std::string_view data);
};

}  // namespace printserver::device
