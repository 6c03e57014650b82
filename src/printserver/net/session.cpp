#include "printserver/net/session.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "common/clock.h"
#include "common/driver_error.h"
#include "common/log_file.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/command_record.h"
#include "fiscal/protocol/result_text.h"
#include "printserver/net/port_table.h"
#include "printserver/net/printing_commands.h"

namespace printserver::net {

namespace {

constexpr int32_t kPortLockedCode = -18;
constexpr const char* kPortLockedText = "Порт заблокирован";

// The time-out a client asked for, within 0..limit; a cut is logged.
int32_t Capped(const char* what, int64_t timeoutMs, int32_t limitMs) {
  const auto capped = static_cast<int32_t>(std::clamp<int64_t>(timeoutMs, 0, limitMs));
  if (capped != timeoutMs) {
    common::Log().Info(std::string(what) + " " + std::to_string(timeoutMs) + " ms cut to " +
                       std::to_string(capped) + " ms");
  }
  return capped;
}

int SendFrame(fiscal::link::TSerialPort& port, int32_t timeoutMs, const std::string& frame,
              std::string& answer) {
  fiscal::link::TLocalConnection connection(port);
  connection.Send(timeoutMs, frame, answer);
  return answer.size() >= 4 ? static_cast<unsigned char>(answer[3]) : -1;
}

}  // namespace

TSession::TSession(int32_t id, TConnectionId connection, const TSessionContext& context)
    : context_(context), id_(id), connection_(connection) {
  Touch();
}

TSession::~TSession() = default;

void TSession::Touch() {
  const int64_t now = context_.clock.NowMs();
  std::scoped_lock lock(mutex_);
  lastActivityMs_ = now;
}

int64_t TSession::IdleMilliseconds() const {
  const int64_t now = context_.clock.NowMs();
  std::scoped_lock lock(mutex_);
  return now - lastActivityMs_;
}

int32_t TSession::PortNumber() const {
  std::scoped_lock lock(mutex_);
  return portNumber_;
}

TSessionInfo TSession::Info() const {
  std::scoped_lock lock(mutex_);
  return {id_, processId_, computer_, application_};
}

std::unique_lock<std::mutex> TSession::LockForCommand(TPort& port) const {
  auto lock = port.CommandLock();
  // A command that waited for the port while the server stopped does not start.
  if (context_.stop.stop_requested()) throw std::runtime_error(kStoppingText);
  return lock;
}

void TSession::OpenPort(int32_t portNumber, int32_t baudRate, int32_t timeoutMs) {
  Touch();
  auto& ports = context_.ports;
  TPort& port = ports.Entry(portNumber);
  auto portLock = LockForCommand(port);
  {
    auto lock = ports.Lock();
    port.SetOpener(id_);
  }
  port.SerialPort().SetBaudRate(baudRate);
  port.SerialPort().SetTimeout(Capped("OPENPORT: time-out", timeoutMs, kMaxPortTimeoutMs));
  port.SerialPort().Open();
  std::scoped_lock sessionLock(mutex_);
  portNumber_ = portNumber;
}

void TSession::ClosePort() {
  Touch();
  TPort& port = context_.ports.Entry(PortNumber());
  auto portLock = LockForCommand(port);
  port.SerialPort().Close();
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
  std::scoped_lock lock(mutex_);
  processId_ = processId;
  computer_ = computer;
  application_ = application;
}

void TSession::ReleaseCurrentPort() {
  auto& ports = context_.ports;
  TPort* port = nullptr;
  {
    auto lock = ports.Lock();
    port = ports.Find(PortNumber());
  }
  if (!port) return;
  // Another client's command may be working on the port; it then stays open for it.
  const auto portLock = port->TryCommandLock();
  auto lock = ports.Lock();
  if (port->Opener() == id_) {
    if (portLock) port->SerialPort().Close();
    port->SetOpener(kNoSession);
  }
  if (port->Locker() == id_) port->SetLocker(kNoSession);
}

void TSession::CloseIdlePort() {
  auto& ports = context_.ports;
  TPort* port = nullptr;
  {
    auto lock = ports.Lock();
    port = ports.Find(PortNumber());
  }
  if (!port) return;
  const auto portLock = port->TryCommandLock();
  if (!portLock) return;  // a command is working on it
  auto lock = ports.Lock();
  if (port->Opener() != id_) return;
  port->SerialPort().Close();
  Touch();  // closed again only after another idle period
}

std::string TSession::Execute(const std::string& commands) {
  Touch();
  TPort& port = context_.ports.Entry(PortNumber());
  auto portLock = LockForCommand(port);
  std::string answer;
  int previousCode = 0;
  std::string_view rest = commands;
  while (const auto record = fiscal::protocol::TakeCommandRecord(rest)) {
    const std::string& frame = record->frame;
    const int32_t timeoutMs =
        Capped("COMMAND: answer time-out", record->answerTimeoutMs, kMaxAnswerTimeoutMs);
    if (RunCommand(port.SerialPort(), timeoutMs, frame, previousCode, answer) != 0) break;
    previousCode = frame.size() >= 3 ? static_cast<unsigned char>(frame[2]) : -1;
  }
  return answer;
}

int TSession::RunCommand(fiscal::link::TSerialPort& port, int32_t timeoutMs,
                         const std::string& frame, int previousCode, std::string& answer) {
  // The wait before this command, its repeats after 50h included, has one limit.
  const int64_t deadlineMs = context_.printWaitTimeoutMs > 0
                                 ? context_.clock.NowMs() + context_.printWaitTimeoutMs
                                 : INT64_MAX;
  if (IsPrintingCommand(previousCode)) WaitForPrintEnd(port, frame, deadlineMs);
  int result = SendFrame(port, timeoutMs, frame, answer);
  while (result == fiscal::protocol::kResultStillPrinting) {
    context_.clock.SleepMs(kBusyRetryMs);
    WaitForPrintEnd(port, frame, deadlineMs);
    result = SendFrame(port, timeoutMs, frame, answer);
  }
  return result;
}

void TSession::CheckPrintWait(int64_t deadlineMs) const {
  if (context_.stop.stop_requested()) throw std::runtime_error(kStoppingText);
  if (context_.clock.NowMs() >= deadlineMs) {
    throw std::runtime_error("Печать не завершилась за " +
                             std::to_string(context_.printWaitTimeoutMs / 1000) +
                             " с (PrintWaitTimeout)");
  }
}

void TSession::WaitForPrintEnd(fiscal::link::TSerialPort& port, const std::string& frame,
                               int64_t deadlineMs) {
  CheckPrintWait(deadlineMs);
  // A device for this wait only: it polls the printer the next command goes to, on the server's
  // clock, for what is left of the command's limit, and gives up when the server stops.
  fiscal::device::TDeviceOptions options;
  options.statusCommand = context_.statusCommand;
  options.models = context_.models;
  options.clock = &context_.clock;
  options.stop = context_.stop;
  // At least a millisecond: the device reads 0 as no limit, and the clock may have reached the
  // deadline since it was checked.
  if (deadlineMs != INT64_MAX) {
    options.printWaitTimeoutMs = std::max<int64_t>(1, deadlineMs - context_.clock.NowMs());
  }
  fiscal::device::TFiscalPrinterDevice device(
      std::make_shared<fiscal::link::TLocalConnection>(port), options);
  // The operator of the command about to go out is the one who asks whether printing has ended;
  // a printer refuses the status to any other password.
  device.SetPassword(frame.size() >= 8
                         ? static_cast<int32_t>(fiscal::protocol::BinToInt(frame, 4, 4))
                         : kDefaultPassword);
  try {
    device.WaitForPrintEnd();
  } catch (const fiscal::link::ECommunicationError&) {
    throw;
  } catch (const std::runtime_error&) {
    CheckPrintWait(deadlineMs);  // the limit or the stop ended the wait: say it as the server
    throw;
  }
}

}  // namespace printserver::net
