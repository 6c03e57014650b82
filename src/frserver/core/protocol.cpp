/*
 * Runs the printer's link protocol on the serial port: ENQ until the printer answers NAK, then the
 * command frame, repeated on NAK, then the framed answer, checked by its LRC and acknowledged. The
 * result code, text and raw answer are kept. A lost link mostly raises EDriverError, while an
 * answer body cut short is reported as kNoLink.
 */
#include "frserver/core/protocol.h"

#include "common/driver_error.h"
#include "fiscal/protocol/printer_frame.h"
#include "frserver/core/result_texts.h"

namespace frserver::core {

using fiscal::protocol::kACK;
using fiscal::protocol::kENQ;
using fiscal::protocol::kNAK;
using fiscal::protocol::kSTX;
using fiscal::protocol::TPrinterFrame;

namespace {

constexpr int kMaxFailedEnquiries = 3;
constexpr int kMaxPendingAnswers = 3;
constexpr int kFrameAttempts = 3;
// The short wait on top of the byte time-out for the printer's replies and answer bodies.
constexpr uint32_t kShortConstantMs = 1;

[[noreturn]] void ThrowNoLink() { throw common::EDriverError(kNoLink, kNoLinkText); }

}  // namespace

void TProtocol::SetResult(int32_t code, const char* text) {
  resultCode_ = code;
  resultText_ = text;
}

bool TProtocol::ReceiveAnswer() {
  answer_.clear();
  char byte = 0;
  // A missing byte, or a first byte other than STX, still returns true and keeps what came; only a
  // short body returns false.
  if (!ReadByte(byte)) return true;
  answer_ += byte;
  if (byte != kSTX) return true;
  char length = 0;
  if (!ReadByte(length)) return true;
  answer_ += length;
  // The first byte waited for the caller's time-out; the body gets the byte time-out per byte plus
  // 1 ms.
  SetTimeouts(kShortConstantMs);
  std::string body;
  const bool complete = Read(static_cast<unsigned char>(length), body);
  answer_ += body;
  if (!complete) return false;  // no reply to the printer: it repeats the answer after ENQ
  char lrc = 0;
  if (!ReadByte(lrc)) return true;
  answer_ += lrc;
  const char expected = TPrinterFrame::GetCRC(std::string_view(answer_).substr(1, body.size() + 1));
  Write(std::string(1, lrc == expected ? kACK : kNAK));
  return true;
}

void TProtocol::Exchange(uint32_t commandTimeoutMs, std::string_view frame) {
  SetResult(kOk, kOkText);
  answer_.clear();
  // Both counters start at 1 with a limit of 3, so the third failed enquiry or the third left-over
  // answer raises.
  int failedEnquiries = 1;
  int pendingAnswers = 1;
  for (;;) {
    Purge();
    SetTimeouts(kShortConstantMs);
    char reply = 0;
    const bool got = Write(std::string(1, kENQ)) && ReadByte(reply);
    if (got && reply == kNAK) break;
    if (got && reply == kACK) {
      // An answer left from an earlier exchange: acknowledged and dropped, its outcome too.
      ReceiveAnswer();
      ++pendingAnswers;
    } else {
      ++failedEnquiries;
    }
    if (failedEnquiries > kMaxFailedEnquiries || pendingAnswers > kMaxPendingAnswers) ThrowNoLink();
  }
  for (int attempt = 1;; ++attempt) {
    char reply = 0;
    if (!Write(frame) || !ReadByte(reply)) ThrowNoLink();
    if (reply == kACK) break;
    // The frame goes out at most three times; any reply other than ACK or NAK, or no reply, raises
    // at once.
    if (reply != kNAK || attempt == kFrameAttempts) ThrowNoLink();
  }
  SetTimeouts(commandTimeoutMs > kMaxCommandTimeoutMs ? kMaxCommandTimeoutMs : commandTimeoutMs);
  if (!ReceiveAnswer()) SetResult(kNoLink, kNoLinkText);
}

}  // namespace frserver::core
