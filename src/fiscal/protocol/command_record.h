#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fiscal::protocol {

// The reply code of a print server request that succeeded; a failure is this plus a negative
// error code.
inline constexpr int kReplySuccess = 300;

// One forwarded command as a print server's COMMAND request carries it: the longest wait for
// the printer's answer, 4 bytes little-endian in milliseconds, then one complete link frame.
struct TCommandRecord {
  uint32_t answerTimeoutMs = 0;
  std::string frame;  // STX, LEN, LEN data bytes, LRC
};

std::string EncodeCommandRecord(uint32_t answerTimeoutMs, std::string_view frame);
// Cuts the next record from the front of bytes. Nothing when the bytes left are not a whole
// record (fewer than a time-out and a frame of the length its LEN byte gives).
std::optional<TCommandRecord> TakeCommandRecord(std::string_view& bytes);

}  // namespace fiscal::protocol
