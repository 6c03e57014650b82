#pragma once

#include <string_view>

namespace printserver::link {

// Control bytes of the printer link.
inline constexpr char kENQ = 0x05;
inline constexpr char kSTX = 0x02;
inline constexpr char kACK = 0x06;
inline constexpr char kNAK = 0x15;

// Exclusive-or of all bytes, starting from 0: the frame checksum over LEN and DATA.
inline char Lrc(std::string_view bytes) {
  char lrc = 0;
  for (char c : bytes) lrc = static_cast<char>(lrc ^ c);
  return lrc;
}

}  // namespace printserver::link
