/*
 * Runs one shared COM port with three parts: the TProtocol exchange and the device under
 * portLock_, the client lock, baud rate and receipt flag under stateMutex_, and a lock timer. Each
 * exchange, and each open or close by the lock owner, restarts the timer, so it fires only after
 * CloseTimeout ms without them. Its event may query the printer's long status and cancel a receipt
 * left in document-open mode, then drops the client lock when AutoPortClose is set. Lock changes
 * are reported to the owning TPorts after stateMutex_ is released.
 */
#include "frserver/core/port.h"

#include <algorithm>

#include "common/driver_error.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "frserver/core/ports.h"
#include "frserver/core/result_texts.h"
#include "frserver/core/timers.h"

namespace frserver::core {

using fiscal::protocol::TPrinterFrame;

namespace {

// Command time-out for the exchanges the lock timer makes on its own; Exchange still clamps it to
// kMaxCommandTimeoutMs.
constexpr uint32_t kInternalCommandTimeoutMs = 10000;
constexpr char kLongStatusCommand = 0x11;
constexpr char kCancelReceiptCommand = static_cast<char>(0x88);
// Index of the mode byte in the status data that follows the command and error codes; only its low
// four bits count.
constexpr size_t kModeByte = 13;
constexpr int kModeDocumentOpen = 8;

}  // namespace

TPort::TPort(TPorts& owner, int32_t portId, int32_t portNumber)
    : TProtocol(owner.Environment().portMap, owner.Environment().stop),
      portId_(portId),
      portNumber_(portNumber),
      owner_(owner),
      timer_(std::make_unique<TTimer>(owner.Environment().timers)) {
  SetByteTimeout(kDefaultByteTimeoutMs);
  // The callback captures this; the destructor resets timer_ in its body, before any other member
  // is destroyed.
  timer_->SetOnTimer([this](TTimer&) { OnLockTimer(); });
  ApplyTimerSettings();
}

TPort::~TPort() {
  // Close first: a timer event still cancelling a receipt finishes its exchange (and restarts
  // the timer it runs on) before the lock is ours; one that comes later finds the device closed.
  // The timer goes last, without the port lock, which a starting event may be waiting for.
  {
    std::scoped_lock lock(portLock_);
    Close();
  }
  timer_.reset();
}

bool TPort::LockedBy(int32_t client) const {
  std::scoped_lock lock(stateMutex_);
  return lock_.locked && lock_.owner == client;
}

void TPort::OpenFirst(int32_t client, int32_t baudRate, uint32_t byteTimeoutMs) {
  std::scoped_lock lock(portLock_);
  // Once the device is open, a later client's baud rate and byte time-out are ignored.
  if (IsOpen()) return;
  {
    std::scoped_lock state(stateMutex_);
    baudRate_ = baudRate;
  }
  SetByteTimeout(byteTimeoutMs);
  OpenForLocked(client);
}

void TPort::OpenFor(int32_t client) {
  std::scoped_lock lock(portLock_);
  OpenForLocked(client);
}

void TPort::OpenForLocked(int32_t client) {
  // Only the lock owner's use counts as activity; another client's open does not push back the
  // owner's release.
  if (LockedBy(client)) RestartTimer();
  // Always closed and reopened, so the stored baud rate is applied even to a device that was
  // already open.
  Close();
  Open(portNumber_, BaudRate());
  timer_->SetEnabled(owner_.Environment().settings.Get().AutoPortClose);
}

void TPort::CloseFor(int32_t client) {
  std::scoped_lock lock(portLock_);
  if (LockedBy(client)) RestartTimer();
  Close();
  timer_->SetEnabled(false);
}

bool TPort::Lock(int32_t client, uint32_t processId, const std::string& applicationName,
                 const std::string& computerName) {
  {
    std::scoped_lock state(stateMutex_);
    // Checked before RestartTimer so that a refused client does not delay the holder's release,
    // and checked again after it because RestartTimer runs without stateMutex_.
    if (lock_.locked && lock_.owner != client) return false;
  }
  RestartTimer();
  {
    std::scoped_lock state(stateMutex_);
    // Another client may have taken it meanwhile.
    if (lock_.locked && lock_.owner != client) return false;
    lock_ = {true, client, processId, applicationName, computerName};
  }
  owner_.Notify(portId_, EPortChange::kLockChanged);
  return true;
}

bool TPort::Unlock(std::optional<int32_t> client) {
  {
    std::scoped_lock state(stateMutex_);
    // With no client the lock is cleared whoever holds it; an already free port still returns true
    // and notifies.
    if (client && !(lock_.locked && lock_.owner == client)) return false;
    lock_.locked = false;
    lock_.owner.reset();
  }
  owner_.Notify(portId_, EPortChange::kLockChanged);
  return true;
}

void TPort::SetReceiptOpen(uint32_t password) {
  std::scoped_lock state(stateMutex_);
  receiptOpen_ = true;
  receiptPassword_ = password;
}

void TPort::ClearReceiptOpen() {
  std::scoped_lock state(stateMutex_);
  receiptOpen_ = false;
}

bool TPort::ReceiptOpen() const {
  std::scoped_lock state(stateMutex_);
  return receiptOpen_;
}

TPortLockState TPort::LockState() const {
  std::scoped_lock state(stateMutex_);
  return lock_;
}

int32_t TPort::BaudRate() const {
  std::scoped_lock state(stateMutex_);
  return baudRate_;
}

bool TPort::DeviceOpen() {
  std::scoped_lock lock(portLock_);
  return IsOpen();
}

TExchangeResult TPort::SendFor(int32_t client, uint32_t commandTimeoutMs, std::string_view frame) {
  std::scoped_lock lock(portLock_);
  OpenForLocked(client);
  Send(commandTimeoutMs, frame);
  // The result is copied while portLock_ is held, before another client's exchange can replace it.
  return {ResultCode(), ResultText(), Answer()};
}

void TPort::Send(uint32_t commandTimeoutMs, std::string_view frame) {
  ClearAnswer();
  RestartTimer();
  Exchange(commandTimeoutMs, frame);
}

void TPort::ApplyTimerSettings() {
  const TServerSettings settings = owner_.Environment().settings.Get();
  timer_->SetEnabled(settings.AutoPortClose);
  // A negative CloseTimeout becomes 0 instead of wrapping to a huge unsigned interval.
  timer_->SetInterval(static_cast<uint32_t>(std::max(settings.CloseTimeout, 0)));
}

void TPort::RestartTimer() {
  timer_->SetEnabled(false);
  ApplyTimerSettings();
}

bool TPort::SendCommand(std::string_view body) {
  Send(kInternalCommandTimeoutMs, TPrinterFrame::Encode(body));
  if (ResultCode() != kOk) throw common::EDriverError(ResultCode(), ResultText());
  const std::string& answer = Answer();
  if (answer.size() < 4) throw common::EDriverError(kBadFrameLength, kBadFrameLengthText);
  if (answer.front() != fiscal::protocol::kSTX) {
    throw common::EDriverError(kGeneralFailure, kNoStxText);
  }
  // Frame layout is STX, length, data, LRC: the LRC covers the length byte and the data, so a
  // 4-byte answer carries one data byte.
  if (TPrinterFrame::GetCRC(std::string_view(answer).substr(1, answer.size() - 2)) !=
      answer.back()) {
    throw common::EDriverError(kGeneralFailure, kBadCrcText);
  }
  const std::string reply = answer.substr(2, answer.size() - 3);
  // reply[0] is the command code and reply[1] the printer's error code; success needs both to be
  // present and the error code to be zero.
  const bool success = reply.size() >= 2 && reply[1] == 0;
  if (success && reply[0] == kLongStatusCommand) {
    // Up to 46 status bytes after those two codes are copied; a shorter reply leaves the rest of
    // status_ as it was.
    const std::string data = reply.substr(2, kStatusSize);
    std::scoped_lock state(stateMutex_);
    std::copy(data.begin(), data.end(), status_.begin());
  }
  return success;
}

void TPort::CancelOpenReceipt() {
  try {
    uint32_t password = 0;
    {
      std::scoped_lock state(stateMutex_);
      password = receiptPassword_;
    }
    const std::string passwordBytes = fiscal::protocol::IntToBin(password, 4);
    // A refused or failed status request keeps the receipt flag set, so a later period tries
    // again.
    if (!SendCommand(kLongStatusCommand + passwordBytes)) return;
    int mode = 0;
    {
      std::scoped_lock state(stateMutex_);
      mode = static_cast<unsigned char>(status_[kModeByte]) & 0x0F;
    }
    if (mode != kModeDocumentOpen) return;
    SendCommand(kCancelReceiptCommand + passwordBytes);
    // The answer came and passed the frame checks: the receipt is dealt with, whatever its code.
    ClearReceiptOpen();
  } catch (const std::exception&) {
    // Nobody waits for the outcome; the next period tries again.
  }
}

void TPort::OnLockTimer() {
  const TServerSettings settings = owner_.Environment().settings.Get();
  if (settings.AutoRecCancel) {
    // A port busy with an exchange is not silent: no cancel this period, and the executor's
    // other timers and notifications do not wait behind a slow printer.
    std::unique_lock lock(portLock_, std::try_to_lock);
    if (lock.owns_lock() && IsOpen() && ReceiptOpen()) CancelOpenReceipt();
  }
  // The client lock is dropped whether or not a cancel ran or succeeded.
  if (settings.AutoPortClose) Unlock(std::nullopt);
}

}  // namespace frserver::core
