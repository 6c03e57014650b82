/*
 * Packs and unpacks the records of a COMMAND request: a 4-byte little-endian time-out, then one
 * link frame whose length TakeCommandRecord reads from the frame's LEN byte plus the three
 * overhead bytes.
 */
#include "fiscal/protocol/command_record.h"

#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"

namespace fiscal::protocol {

namespace {
constexpr int kTimeoutSize = 4;
}

std::string EncodeCommandRecord(uint32_t answerTimeoutMs, std::string_view frame) {
  return IntToBin(answerTimeoutMs, kTimeoutSize) + std::string(frame);
}

std::optional<TCommandRecord> TakeCommandRecord(std::string_view& bytes) {
  if (bytes.size() <= kTimeoutSize) return std::nullopt;
  std::string_view rest = bytes.substr(kTimeoutSize);
  if (rest.size() < 2) return std::nullopt;
  // For example, bytes E8 03 00 00 02 01 41 40 have LEN 1, so the frame is the 4 bytes 02 01 41 40
  // and the time-out is 1000 ms.
  const size_t frameSize = static_cast<unsigned char>(rest[1]) + TPrinterFrame::kOverhead;
  if (rest.size() < frameSize) return std::nullopt;
  TCommandRecord record;
  record.answerTimeoutMs = static_cast<uint32_t>(BinToInt(bytes, 1, kTimeoutSize));
  record.frame = std::string(rest.substr(0, frameSize));
  // bytes only moves forward on success, so a partial record stays at the front until more bytes
  // arrive.
  bytes = rest.substr(frameSize);
  return record;
}

}  // namespace fiscal::protocol
