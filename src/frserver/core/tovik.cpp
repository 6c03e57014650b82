/*
 * Serves one client's calls by forwarding them to a shared TPort chosen by port number. Exceptions
 * become result codes and texts, which the client reads back with ResultCode and
 * ResultDescription. TakePort keeps one port link and switches it when a call names another
 * number. SendData, ClosePort and UnlockPort work on the port last taken and do nothing without
 * one. Frames travel as hexadecimal text in both directions.
 */
#include "frserver/core/tovik.h"

#include <algorithm>
#include <cstdio>

#include "common/driver_error.h"
#include "common/version.h"
#include "frserver/core/result_texts.h"
#include "frserver/core/server_core.h"
#include "platform/computer_name.h"

namespace frserver::core {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Pairs of hexadecimal digits, high digit first; a last unpaired character is ignored.
std::string DecodeHex(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) throw common::EDriverError(kGeneralFailure, kBadDataText);
    // "1A" gives high 1 and low 10, the byte 0x1A; "1G" raises kGeneralFailure with kBadDataText.
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

std::string EncodeHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    // Digits are lower case: the byte 0xAB becomes "ab".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// A negative value becomes 0 instead of wrapping to a huge unsigned number: -5 gives 0.
uint32_t NotNegative(int32_t value) { return static_cast<uint32_t>(std::max(value, 0)); }

}  // namespace

TTovik::TTovik(TServerCore& core)
    : clientNumber_(core.NextClientNumber()),
      portsLink_(core.PortsLink()),
      clientsLink_(core.ClientsLink()) {}

TTovik::~TTovik() {
  ClosePort();
  clientsLink_.Clients().Remove(*this);
}

TClientIdentity TTovik::Identity() const {
  std::scoped_lock lock(identityMutex_);
  return identity_;
}

TPort& TTovik::TakePort(int32_t portNumber) {
  // The same number reuses the held link. Otherwise the old link is reset before the new one is
  // made, so the old port is let go first.
  if (portLink_ && portLink_->Port().PortNumber() == portNumber) return portLink_->Port();
  portLink_.reset();
  portLink_ = std::make_unique<TPortLink>(portsLink_, portNumber);
  return portLink_->Port();
}

int32_t TTovik::ReportFailure(const std::exception& error) {
  const auto* driverError = dynamic_cast<const common::EDriverError*>(&error);
  // A driver error keeps its own code; any other exception becomes kGeneralFailure. Either way the
  // text is what().
  resultCode_ = driverError ? driverError->Code() : kGeneralFailure;
  resultDescription_ = error.what();
  return resultCode_;
}

int32_t TTovik::ReportLocked(const TPort& port) {
  const TPortLockState state = port.LockState();
  char owner[64];
  // Computer "PC1", process 1234 and application "Cash" give "Порт заблокирован PC1.1234.'Cash'".
  // resultCode_ is left as it was; only the return value is kPortLocked.
  std::snprintf(owner, sizeof owner, ".%d.'", static_cast<int32_t>(state.processId));
  resultDescription_ =
      std::string(kPortLockedText) + " " + state.computerName + owner + state.applicationName + "'";
  return kPortLocked;
}

int32_t TTovik::OpenPort(int32_t PortNumber, int32_t BaudRate, int32_t Timeout) {
  try {
    TakePort(PortNumber).OpenFirst(clientNumber_, BaudRate, NotNegative(Timeout));
    resultDescription_ = kOkText;
    return kOk;
  } catch (const std::exception& error) {
    // A failed open drops this client's use of the port through CloseFor. Any result ClosePort
    // reports is then overwritten by the open's failure.
    ClosePort();
    return ReportFailure(error);
  }
}

int32_t TTovik::ClosePort() {
  try {
    if (portLink_) portLink_->Port().CloseFor(clientNumber_);
    return kOk;
  } catch (const std::exception& error) {
    return ReportFailure(error);
  }
}

std::string TTovik::SendData(int32_t CmdTimeout, const std::string& TxData, int32_t& ResultCode) {
  ResultCode = kOk;
  resultDescription_ = kOkText;
  // With no port taken, the call succeeds with an empty answer.
  if (!portLink_) return {};
  try {
    const std::string frame = DecodeHex(TxData);
    const TExchangeResult result =
        portLink_->Port().SendFor(clientNumber_, NotNegative(CmdTimeout), frame);
    // The out parameter and resultCode_ both get the exchange code, so a later ResultCode call
    // matches it.
    ResultCode = resultCode_ = result.code;
    resultDescription_ = result.text;
    return EncodeHex(result.answer);
  } catch (const std::exception& error) {
    ResultCode = ReportFailure(error);
    return {};
  }
}

std::string TTovik::FileVersion() {
  const common::TVersion version = common::ProgramVersion();
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.release) + "." + std::to_string(version.build);
}

std::string TTovik::ResultDescription() { return resultDescription_; }

int32_t TTovik::OpenCheck(int32_t PortNumber, int32_t Password) {
  // The password's bits are kept as unsigned: -1 becomes 4294967295. The receipt calls return kOk
  // and leave resultCode_ unchanged.
  TakePort(PortNumber).SetReceiptOpen(static_cast<uint32_t>(Password));
  return kOk;
}

int32_t TTovik::CloseCheck(int32_t PortNumber) {
  TakePort(PortNumber).ClearReceiptOpen();
  return kOk;
}

int32_t TTovik::Connect(int32_t AAppPID, const std::string& AAppName,
                        const std::string& ACompName) {
  {
    std::scoped_lock lock(identityMutex_);
    identity_ = {AAppPID, AAppName, ACompName};
  }
  // A client appears in the list only after Connect; the destructor removes it.
  clientsLink_.Clients().Add(*this);
  return kOk;
}

std::string TTovik::GetComputerName() { return platform::ComputerName(); }

int32_t TTovik::ResultCode() { return resultCode_; }

int32_t TTovik::LockPort(int32_t PortNumber) {
  TPort& port = TakePort(PortNumber);
  const TClientIdentity identity = Identity();
  if (!port.Lock(clientNumber_, static_cast<uint32_t>(identity.processId), identity.applicationName,
                 identity.computerName)) {
    return ReportLocked(port);
  }
  return kOk;
}

int32_t TTovik::UnlockPort() {
  if (!portLink_) return kOk;
  TPort& port = portLink_->Port();
  // Unlock fails for a port that is free as well: only another client's lock is refused.
  if (!port.Unlock(clientNumber_) && port.LockState().locked) return ReportLocked(port);
  return kOk;
}

int32_t TTovik::AdminUnlockPort(int32_t PortNumber) {
  // This acts on the port list directly, without taking a port for this client.
  portsLink_.Ports().AdminUnlock(PortNumber);
  return kOk;
}

int32_t TTovik::AdminUnlockPorts() {
  portsLink_.Ports().AdminUnlockAll();
  return kOk;
}

}  // namespace frserver::core
