#include "printserver/net/session.h"

#include <algorithm>
#include <stdexcept>

#include "common/clock.h"
#include "common/driver_error.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/command_record.h"
#include "printserver/net/port_table.h"
#include "printserver/net/printing_commands.h"

namespace printserver::net {

namespace {

constexpr int32_t kPortLockedCode = -18;
constexpr const char* kPortLockedText = "Порт заблокирован";
constexpr int kPrinterBusy = 0x50;

}  // namespace

TSession::TSession(int32_t id, TConnectionId connection, const TSessionContext& context)
    : context_(context), id_(id), connection_(connection) {
  Touch();
}

TSession::~TSession() = default;

void TSession::Touch() { lastActivityTick_ = context_.clock.NowMs(); }

int64_t TSession::IdleMilliseconds() const { return context_.clock.NowMs() - lastActivityTick_; }

TPort& TSession::CurrentPort() {
  auto& ports = context_.ports;
  auto lock = ports.Lock();
  return ports.FindOrCreate(portNumber_);
}

void TSession::OpenPort(int32_t portNumber, int32_t baudRate, int32_t timeoutMs) {
  Touch();
  auto& ports = context_.ports;
  auto lock = ports.Lock();
  TPort& port = ports.FindOrCreate(portNumber);
  port.SetOpener(id_);
  port.SerialPort().SetBaudRate(baudRate);
  port.SerialPort().SetTimeout(timeoutMs);
  port.SerialPort().Open();
  portNumber_ = portNumber;
}

void TSession::ClosePort() {
  Touch();
  auto& ports = context_.ports;
  auto lock = ports.Lock();
  ports.FindOrCreate(portNumber_).SerialPort().Close();
}

void TSession::LockPort(int32_t portNumber) {
  Touch();
  auto& ports = context_.ports;
  auto lock = ports.Lock();
  TPort& port = ports.FindOrCreate(portNumber);
  if (port.Locker() != kNoSession && port.Locker() != id_) {
    throw common::EDriverError(kPortLockedCode, kPortLockedText);
  }
  port.SetLocker(id_);
}

void TSession::UnlockPort(int32_t portNumber) {
  auto& ports = context_.ports;
  auto lock = ports.Lock();
  TPort* port = ports.Find(portNumber);
  if (!port) return;
  if (port->Locker() != kNoSession && port->Locker() != id_) {
    throw common::EDriverError(kPortLockedCode, kPortLockedText);
  }
  port->SetLocker(kNoSession);
}

void TSession::SetIdentity(const std::string& processId, const std::string& computer,
                           const std::string& application) {
  processId_ = processId;
  computer_ = computer;
  application_ = application;
}

void TSession::ReleaseCurrentPort() {
  auto& ports = context_.ports;
  auto lock = ports.Lock();
  TPort* port = ports.Find(portNumber_);
  if (!port) return;
  if (port->Opener() == id_) {
    port->SerialPort().Close();
    port->SetOpener(kNoSession);
  }
  if (port->Locker() == id_) port->SetLocker(kNoSession);
}

fiscal::device::TFiscalPrinterDevice& TSession::Device() {
  // The device follows the session to the port it works with now: the wait for printing must
  // poll the printer the next command goes to.
  if (!device_ || devicePortNumber_ != portNumber_) {
    auto link = std::make_shared<fiscal::link::TLocalConnection>(CurrentPort().SerialPort());
    device_ = std::make_unique<fiscal::device::TFiscalPrinterDevice>(std::move(link));
    devicePortNumber_ = portNumber_;
  }
  return *device_;
}

std::string TSession::Execute(const std::string& commands) {
  Touch();
  std::string answer;
  int previousCode = 0;
  std::string_view rest = commands;
  while (const auto record = fiscal::protocol::TakeCommandRecord(rest)) {
    const std::string& frame = record->frame;
    if (RunCommand(static_cast<int32_t>(record->answerTimeoutMs), frame, previousCode, answer) !=
        0) {
      break;
    }
    previousCode = frame.size() >= 3 ? static_cast<unsigned char>(frame[2]) : -1;
  }
  return answer;
}

int TSession::RunCommand(int32_t timeoutMs, const std::string& frame, int previousCode,
                         std::string& answer) {
  if (IsPrintingCommand(previousCode)) WaitForPrintEnd(frame);
  int result = SendFrame(timeoutMs, frame, answer);
  while (result == kPrinterBusy) {
    WaitForPrintEnd(frame);
    result = SendFrame(timeoutMs, frame, answer);
  }
  return result;
}

void TSession::WaitForPrintEnd(const std::string& frame) {
  // The operator of the command about to go out is the one who asks whether printing has ended;
  // a printer refuses the status to any other password.
  const int32_t password = frame.size() >= 8
                               ? static_cast<int32_t>(fiscal::protocol::BinToInt(frame, 4, 4))
                               : kDefaultPassword;
  Device().SetPassword(password);
  Device().WaitForPrintEnd();
}

int TSession::SendFrame(int32_t timeoutMs, const std::string& frame, std::string& answer) {
  fiscal::link::TLocalConnection connection(CurrentPort().SerialPort());
  connection.Send(timeoutMs, frame, answer);
  return answer.size() >= 4 ? static_cast<unsigned char>(answer[3]) : -1;
}

}  // namespace printserver::net
