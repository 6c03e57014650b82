#include "fiscal/link/serial_port.h"

#include <algorithm>

#include "common/log_file.h"
#include "platform/serial_device.h"
#include "platform/system_error.h"

namespace fiscal::link {

namespace {

constexpr int kAttempts = 5;
// A write with no time-out set still ends: this much per byte.
constexpr int kDefaultWriteAllowanceMs = 1000;

}  // namespace

TSerialPort::TSerialPort(int portNumber, std::string devicePath, std::stop_token stop)
    : portNumber_(portNumber), devicePath_(std::move(devicePath)), stop_(std::move(stop)) {}

TSerialPort::~TSerialPort() = default;

std::string TSerialPort::PortName() const { return "COM" + std::to_string(portNumber_); }

template <typename TCall>
auto TSerialPort::Retry(const char* failureText, TCall&& call) {
  for (int attempt = 1;; ++attempt) {
    try {
      return call();
    } catch (const platform::EStopRequested& stopped) {
      // Asked to stop, not a failure of the line: no retry, and the port stays as it is.
      common::Log().Error(stopped.what());
      throw ESerialPortError(stopped.what());
    } catch (const platform::ESystemError& error) {
      common::Log().Error(failureText);
      common::Log().Error(std::string(error.what()) + " (" + std::to_string(error.Code()) + ")");
      if (attempt == kAttempts) {
        // The device has gone (unplugged, or its far end closed): the next use opens it afresh,
        // so a printer that comes back is found again without a restart.
        device_.reset();
        throw ESerialPortError(error.what(), error.Code());
      }
    }
  }
}

platform::TSerialDevice& TSerialPort::Handle() {
  if (!device_) Open();
  return *device_;
}

bool TSerialPort::IsOpen() const { return device_ != nullptr; }

void TSerialPort::Open() {
  if (device_) return;
  std::unique_ptr<platform::TSerialDevice> device;
  try {
    device = std::make_unique<platform::TSerialDevice>(devicePath_, stop_);
  } catch (const platform::ESystemError& error) {
    const std::string detail = devicePath_ + ": " + error.what();
    common::Log().Error("Cannot open port");
    common::Log().Error(PortName() + " " + detail);
    throw ESerialPortError("Cannot open port", error.Code(), detail);
  }
  common::Log().Debug(common::TLogFile::Separator());
  common::Log().Debug(PortName() + " = " + devicePath_);
  // Every terminal counts as RS-232; anything else named as a port is refused.
  const bool rs232 = device->IsTerminal();
  const char* subtype = rs232 ? "PST_RS232" : "PST_UNSPECIFIED";
  char line[64];
  std::snprintf(line, sizeof line, "ProvSubType      : 0x%.8X, %s", rs232 ? 1u : 0u, subtype);
  common::Log().Debug(line);
  if (!rs232) {
    throw ESerialPortError(std::string("Port is ") + subtype + ". Only RS232 ports supported", 0,
                           devicePath_ + " is not a terminal");
  }
  device_ = std::move(device);
  try {
    ApplySettings();
  } catch (...) {
    device_.reset();
    throw;
  }
}

void TSerialPort::ApplySettings() {
  Retry("SetCommState function failed.", [&] {
    device_->Configure(baudRate_);
    // DTR and RTS held off; a pseudo-terminal has no modem lines, which is fine.
    device_->SetModemLines(false, false);
  });
}

void TSerialPort::Close() { device_.reset(); }

void TSerialPort::SetBaudRate(int32_t baudRate) {
  if (baudRate == baudRate_) return;
  // Refused before anything changes: the port keeps its rate and stays open. 0 leaves the line
  // at its own rate.
  if (baudRate != 0 && !platform::TSerialDevice::SupportsBaudRate(baudRate)) {
    const std::string text = "Unsupported baud rate " + std::to_string(baudRate);
    common::Log().Error(PortName() + ": " + text);
    throw ESerialPortError(text);
  }
  baudRate_ = baudRate;
  if (device_) ApplySettings();
}

void TSerialPort::SetTimeout(int32_t timeoutMs) { timeout_ = timeoutMs; }

void TSerialPort::SetTimeouts(int32_t totalMs) {
  Handle();
  readDeadline_ = totalMs;
}

int32_t TSerialPort::LineTimeMs(size_t count) const {
  if (baudRate_ <= 0) return 0;
  constexpr int64_t kBitsPerByte = 10;
  const int64_t bitsTimesMs = static_cast<int64_t>(count) * kBitsPerByte * 1000;
  return static_cast<int32_t>(
      std::min<int64_t>((bitsTimesMs + baudRate_ - 1) / baudRate_, INT32_MAX));
}

void TSerialPort::Purge() { Handle().Purge(); }

void TSerialPort::Flush() {
  auto& device = Handle();
  Retry("FlushFileBuffers function failed.", [&] { device.Drain(); });
}

void TSerialPort::Write(const std::string& bytes) {
  if (bytes.empty()) return;
  auto& device = Handle();
  const int perByte = timeout_ > 0 ? timeout_ : kDefaultWriteAllowanceMs;
  const int allowance =
      static_cast<int>(std::min<int64_t>(int64_t{perByte} * bytes.size(), INT32_MAX));
  const size_t written = Retry("WriteFile function failed.",
                               [&] { return device.Write(bytes.data(), bytes.size(), allowance); });
  if (written < bytes.size()) {
    common::Log().Error("Write failed. Device not connected");
    throw ESerialPortError("Device not connected");
  }
}

bool TSerialPort::ReadByte(char& byte) {
  auto& device = Handle();
  return Retry("ReadFile function failed.",
               [&] { return device.Read(&byte, 1, timeout_, readDeadline_); }) == 1;
}

std::string TSerialPort::ReadBlock(size_t count) {
  if (count == 0) return {};
  auto& device = Handle();
  std::string bytes(count, '\0');
  const size_t got = Retry("ReadFile function failed.", [&] {
    return device.Read(bytes.data(), count, timeout_, readDeadline_);
  });
  if (got < count) {
    common::Log().Error("Read error. Device not connected");
    throw ESerialPortError("Device not connected");
  }
  return bytes;
}

}  // namespace fiscal::link
