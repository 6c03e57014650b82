/*
 * Runs the printer end of the byte protocol on one thread. Serve reads one byte at a time, calls
 * idle between reads, and acts on ENQ, a framed command, ACK or NAK. A command frame is read up to
 * its length and checked against its LRC. It is then acknowledged and run, and its encoded answer
 * stays in pending_ until the host sends ACK; each later ENQ sends it again. The fault switches
 * are consulted wherever a frame can be refused, ignored, damaged or cut.
 */
#include "emulator/link_side.h"

#include <algorithm>

#include "common/log_file.h"
#include "fiscal/protocol/printer_frame.h"

namespace emulator {

namespace {
constexpr int kIdlePollMs = 20;
}  // namespace

TLinkSide::TLinkSide(IByteLine& line, TFaultSwitches& faults, TCommandRunner runner,
                     TSettings settings, std::function<void()> afterAnswer)
    : line_(line),
      faults_(faults),
      runner_(std::move(runner)),
      settings_(settings),
      afterAnswer_(std::move(afterAnswer)) {}

void TLinkSide::Serve(std::stop_token stop, const std::function<void()>& idle) {
  while (!stop.stop_requested()) {
    idle();
    const std::string byte = line_.Read(1, kIdlePollMs);
    if (byte.empty()) continue;
    if (settings_.log) common::Log().DataDump("<- ", byte);
    switch (byte[0]) {
      case fiscal::protocol::kENQ:
        OnEnq();
        break;
      case fiscal::protocol::kSTX:
        OnFrame();
        break;
      case fiscal::protocol::kACK:
        // Only an ACK after a sent answer clears it; a stray ACK leaves pending_ for the next ENQ.
        if (awaitingAck_) pending_.clear();
        awaitingAck_ = false;
        break;
      case fiscal::protocol::kNAK:
        // The host refused the answer; it stays waiting for the next ENQ.
        awaitingAck_ = false;
        break;
      default:
        break;  // noise on the line
    }
  }
}

void TLinkSide::OnEnq() {
  awaitingAck_ = false;
  // A silent ENQ gets no reply at all, so the host's wait times out.
  if (faults_.TakeSilentEnq()) return;
  if (pending_.empty()) {
    Write(std::string(1, fiscal::protocol::kNAK));
    return;
  }
  Write(std::string(1, fiscal::protocol::kACK));
  SendAnswer();
}

void TLinkSide::OnFrame() {
  awaitingAck_ = false;
  const std::string length = line_.Read(1, settings_.interByteTimeoutMs);
  if (length.empty()) return;
  // The length byte counts the data bytes, and one more byte is read for the LRC. Example: LEN 3
  // reads 4 bytes, and the first 3 are the data.
  const size_t count = static_cast<unsigned char>(length[0]) + 1u;
  std::string rest;
  while (rest.size() < count) {
    const std::string part = line_.Read(count - rest.size(), settings_.interByteTimeoutMs);
    if (part.empty()) break;
    rest += part;
  }
  if (settings_.log) common::Log().DataDump("<- ", length + rest);
  if (rest.size() < count) {
    if (settings_.log) common::Log().Debug("frsim: frame cut short, dropped");
    return;
  }
  const std::string data = rest.substr(0, count - 1);
  // The LRC covers the length byte and the data; the NAK fault refuses even a frame that checks
  // out.
  if (fiscal::protocol::TPrinterFrame::GetCRC(length + data) != rest.back() ||
      faults_.TakeNakFrame()) {
    Write(std::string(1, fiscal::protocol::kNAK));
    return;
  }
  Write(std::string(1, fiscal::protocol::kACK));
  // A new command's answer replaces any answer still waiting for an ACK.
  pending_ = fiscal::protocol::TPrinterFrame::Encode(runner_(data));
  SendAnswer();
  if (afterAnswer_) afterAnswer_();
}

void TLinkSide::SendAnswer() {
  std::string frame = pending_;
  // Flipping every bit of the last byte, the LRC, makes the host's check fail.
  if (faults_.TakeCorruptLrc()) frame.back() = static_cast<char>(frame.back() ^ 0xFF);
  // STX, LEN and not all of the rest: the host is left waiting for bytes that never come.
  if (faults_.TakeCutAnswer()) frame.resize(std::max<size_t>(3, frame.size() / 2));
  Write(frame);
  // This is set even for a damaged or cut answer, so the host's ACK or NAK that follows is still
  // handled.
  awaitingAck_ = true;
}

void TLinkSide::Write(const std::string& bytes) {
  if (settings_.log) common::Log().DataDump("-> ", bytes);
  line_.Write(bytes);
}

}  // namespace emulator
