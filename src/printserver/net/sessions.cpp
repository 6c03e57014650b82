#include "printserver/net/sessions.h"

#include <algorithm>
#include <stdexcept>

#include "common/clock.h"
#include "common/driver_error.h"
#include "common/log_file.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/load_printer_models.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/protocol/byte_utils.h"
#include "printserver/net/port_table.h"
#include "printserver/net/printing_commands.h"
#include "printserver/net/server_params.h"

namespace printserver::net {

namespace {

constexpr int32_t kPortLockedCode = -18;
constexpr const char* kPortLockedText = "Порт заблокирован";
constexpr int kPrinterBusy = 0x50;
constexpr size_t kTimeoutSize = 4;
constexpr const char* kModelFile = "Models.xml";

}  // namespace

TSession::TSession(int32_t id, TConnectionId connection) : id_(id), connection_(connection) {
  Touch();
}

TSession::~TSession() = default;

void TSession::Touch() { lastActivityTick_ = common::Clock().NowMs(); }

int64_t TSession::IdleMilliseconds() const { return common::Clock().NowMs() - lastActivityTick_; }

TPort& TSession::CurrentPort() {
  auto& ports = TPorts::Instance();
  auto lock = ports.Lock();
  return ports.FindOrCreate(portNumber_);
}

void TSession::OpenPort(int32_t portNumber, int32_t baudRate, int32_t timeoutMs) {
  Touch();
  auto& ports = TPorts::Instance();
  auto lock = ports.Lock();
  TPort& port = ports.FindOrCreate(portNumber);
  port.SetOpener(this);
  port.SerialPort().SetBaudRate(baudRate);
  port.SerialPort().SetTimeout(timeoutMs);
  port.SerialPort().Open();
  portNumber_ = portNumber;
}

void TSession::ClosePort() {
  Touch();
  auto& ports = TPorts::Instance();
  auto lock = ports.Lock();
  ports.FindOrCreate(portNumber_).SerialPort().Close();
}

void TSession::LockPort(int32_t portNumber) {
  Touch();
  auto& ports = TPorts::Instance();
  auto lock = ports.Lock();
  TPort& port = ports.FindOrCreate(portNumber);
  if (port.Locker() && port.Locker() != this) {
    throw common::EDriverError(kPortLockedCode, kPortLockedText);
  }
  port.SetLocker(this);
}

void TSession::UnlockPort(int32_t portNumber) {
  auto& ports = TPorts::Instance();
  auto lock = ports.Lock();
  TPort* port = ports.Find(portNumber);
  if (!port) return;
  if (port->Locker() && port->Locker() != this) {
    throw common::EDriverError(kPortLockedCode, kPortLockedText);
  }
  port->SetLocker(nullptr);
}

void TSession::SetIdentity(const std::string& processId, const std::string& computer,
                           const std::string& application) {
  processId_ = processId;
  computer_ = computer;
  application_ = application;
}

void TSession::ReleaseCurrentPort() {
  auto& ports = TPorts::Instance();
  auto lock = ports.Lock();
  TPort* port = ports.Find(portNumber_);
  if (!port) return;
  if (port->Opener() == this) {
    port->SerialPort().Close();
    port->SetOpener(nullptr);
  }
  if (port->Locker() == this) port->SetLocker(nullptr);
}

fiscal::device::TFiscalPrinterDevice& TSession::Device() {
  if (!device_) {
    auto link = std::make_shared<fiscal::link::TLocalConnection>(CurrentPort().SerialPort());
    fiscal::device::TDeviceOptions options;
    options.statusCommand = TServerParams::Instance().StatusCommand();
    options.models = fiscal::device::LoadPrinterModels(common::ProgramDirectory() / kModelFile);
    device_ = std::make_unique<fiscal::device::TFiscalPrinterDevice>(std::move(link), options);
  }
  return *device_;
}

std::string TSession::Execute(const std::string& commands) {
  Touch();
  std::string answer;
  int previousCode = 0;
  std::string_view rest = commands;
  while (rest.size() > kTimeoutSize) {
    const auto timeoutMs = static_cast<int32_t>(fiscal::protocol::BinToInt(rest, 1, kTimeoutSize));
    rest.remove_prefix(kTimeoutSize);
    if (rest.size() < 2) break;
    const size_t frameSize = static_cast<unsigned char>(rest[1]) + 3u;
    if (rest.size() < frameSize) break;
    const std::string frame(rest.substr(0, frameSize));
    rest.remove_prefix(frameSize);
    if (RunCommand(timeoutMs, frame, previousCode, answer) != 0) break;
    previousCode = static_cast<unsigned char>(frame[2]);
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

TSessions& TSessions::Instance() {
  static TSessions instance;
  return instance;
}

TSession& TSessions::Create(TConnectionId connection) {
  if (TSession* existing = Find(connection)) return *existing;
  sessions_.push_back(std::make_unique<TSession>(nextId_++, connection));
  return *sessions_.back();
}

TSession* TSessions::Find(TConnectionId connection) {
  for (auto& session : sessions_) {
    if (session->Connection() == connection) return session.get();
  }
  return nullptr;
}

TSession& TSessions::Get(TConnectionId connection) {
  if (TSession* session = Find(connection)) return *session;
  throw std::runtime_error("Сессия не найдена");
}

void TSessions::Destroy(TConnectionId connection) {
  const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                               [&](const auto& s) { return s->Connection() == connection; });
  if (it == sessions_.end()) return;
  std::unique_ptr<TSession> session = std::move(*it);
  sessions_.erase(it);
  try {
    session->ReleaseCurrentPort();
  } catch (const std::exception&) {
    // Closing a port that is already gone changes nothing for the client that left.
  }
}

void TSessions::Clear() {
  while (!sessions_.empty()) Destroy(sessions_.front()->Connection());
}

void TSessions::CloseIdleSessions(int64_t limitMs) {
  for (auto& session : sessions_) {
    if (session->IdleMilliseconds() > limitMs) session->ClosePort();
  }
}

}  // namespace printserver::net
