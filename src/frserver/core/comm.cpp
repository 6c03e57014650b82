#include "frserver/core/comm.h"

#include <cerrno>
#include <climits>

#include "common/driver_error.h"
#include "frserver/core/result_texts.h"
#include "platform/port_map.h"
#include "platform/serial_device.h"
#include "platform/system_error.h"

namespace frserver::core {

namespace {

// A write that moves nothing for this long has failed; a short write is repeated this often.
constexpr int kWriteCeilingMs = 2000;
constexpr int kWriteRepeats = 3;

int ClampMs(uint64_t milliseconds) {
  return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

}  // namespace

TComm::TComm(const platform::TPortMap& portMap, std::stop_token stop)
    : portMap_(portMap), stop_(std::move(stop)) {}

TComm::~TComm() = default;

void TComm::Open(int32_t portNumber, int32_t baudRate) {
  if (device_) return;
  std::unique_ptr<platform::TSerialDevice> device;
  try {
    device = std::make_unique<platform::TSerialDevice>(portMap_.DevicePath(portNumber), stop_);
  } catch (const platform::ESystemError& error) {
    // Another program holds the device: the exclusive open or the lock was refused.
    if (error.Code() == EBUSY) throw common::EDriverError(kPortBusy, kPortBusyText);
    throw common::EDriverError(kPortUnavailable, kPortUnavailableText);
  }
  // Only a terminal is a serial port; a file or socket named as one is not available.
  if (!device->IsTerminal()) throw common::EDriverError(kPortUnavailable, kPortUnavailableText);
  device->Configure(baudRate);
  // DTR raised, RTS cleared; a pseudo-terminal has no modem lines, which is ignored.
  device->SetModemLines(true, false);
  device_ = std::move(device);
}

void TComm::Close() { device_.reset(); }

void TComm::SetByteTimeout(uint32_t milliseconds) {
  byteTimeout_ = milliseconds > kMaxByteTimeoutMs ? kMaxByteTimeoutMs : milliseconds;
}

void TComm::SetTimeouts(uint32_t constantMs) { constantMs_ = constantMs; }

platform::TSerialDevice& TComm::Device() {
  if (!device_) throw common::EDriverError(kPortUnavailable, kPortUnavailableText);
  return *device_;
}

void TComm::Purge() { Device().Purge(); }

bool TComm::Write(std::string_view bytes) {
  auto& device = Device();
  size_t done = 0;
  // A write that moved only part of the bytes goes on with the rest a bounded number of times.
  for (int attempt = 0; attempt <= kWriteRepeats && done < bytes.size(); ++attempt) {
    done += device.Write(bytes.data() + done, bytes.size() - done, kWriteCeilingMs);
  }
  return done == bytes.size();
}

bool TComm::ReadByte(char& byte) {
  return Device().Read(&byte, 1, ClampMs(byteTimeout_),
                       ClampMs(uint64_t{byteTimeout_} + constantMs_)) == 1;
}

bool TComm::Read(size_t count, std::string& bytes) {
  std::string got(count, '\0');
  const size_t n = count == 0
                       ? 0
                       : Device().Read(got.data(), count, ClampMs(byteTimeout_),
                                       ClampMs(uint64_t{byteTimeout_} * count + constantMs_));
  got.resize(n);
  bytes += got;
  return n == count;
}

}  // namespace frserver::core
