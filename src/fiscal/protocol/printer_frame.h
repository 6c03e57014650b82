#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace fiscal::protocol {

// Control bytes of the printer link.
inline constexpr char kENQ = 0x05;
inline constexpr char kSTX = 0x02;
inline constexpr char kACK = 0x06;
inline constexpr char kNAK = 0x15;

// Command data too long for the one-byte length of a frame.
class EFrameTooLong : public std::length_error {
 public:
  using std::length_error::length_error;
};

// A link frame, both directions: STX, LEN, LEN data bytes, and the LRC, the exclusive-or of LEN
// and the data (never STX).
class TPrinterFrame {
 public:
  TPrinterFrame() = delete;
  static constexpr size_t kMaxDataLength = 255;
  // STX, LEN and LRC around the data.
  static constexpr size_t kOverhead = 3;

  // Exclusive-or of all bytes, starting from 0.
  static char GetCRC(std::string_view bytes) {
    char crc = 0;
    for (char c : bytes) crc = static_cast<char>(crc ^ c);
    return crc;
  }
  // Raises EFrameTooLong for more than 255 data bytes: the length byte could not tell them.
  static std::string Encode(std::string_view data);
};

}  // namespace fiscal::protocol
