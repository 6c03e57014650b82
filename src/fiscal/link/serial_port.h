#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>

namespace platform {
class TSerialDevice;
}

namespace fiscal::link {

// A failure of the serial port; Code() is the operating system's error code when a system call
// failed, else 0. Detail() says more than the message a network client gets: which device and
// the system's reason, for a person at a command line.
class ESerialPortError : public std::runtime_error {
 public:
  explicit ESerialPortError(const std::string& message, int code = 0, std::string detail = "")
      : std::runtime_error(message), code_(code), detail_(std::move(detail)) {}
  int Code() const { return code_; }
  const std::string& Detail() const { return detail_; }

 private:
  int code_;
  std::string detail_;
};

// One COM port, opened on demand: any operation on a closed port opens it first. Every system
// call is tried up to five times, each failure logged. Not thread-safe: callers hold the exchange
// lock for a whole exchange.
class TSerialPort {
 public:
  // The caller resolves COMn to its device; the number names the port in its name and the log.
  // A stop request ends every wait of the port, then and later, with ESerialPortError
  // "Interrupted by a stop request", without retries.
  TSerialPort(int portNumber, std::string devicePath, std::stop_token stop = {});
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  void Open();
  void Close();
  bool IsOpen() const;

  // Stored; applied at once when the port is open and the rate differs. A rate the line cannot
  // run raises ESerialPortError naming it and changes nothing.
  void SetBaudRate(int32_t baudRate);
  // The inter-byte interval and per-byte write allowance; takes effect at SetTimeouts.
  void SetTimeout(int32_t timeoutMs);
  int32_t Timeout() const { return timeout_; }
  // Applies the stored time-out, with totalMs as the deadline of the next reads.
  void SetTimeouts(int32_t totalMs);
  // How long count bytes take on the line at the stored rate (10 bits a byte), rounded up;
  // 0 while no rate is set.
  int32_t LineTimeMs(size_t count) const;

  void Purge();
  void Flush();
  void Write(const std::string& bytes);
  // One byte within the deadline; false when none came (not an error).
  bool ReadByte(char& byte);
  // Exactly count bytes, or ESerialPortError "Device not connected".
  std::string ReadBlock(size_t count);

  // Held by the link for a whole exchange so that exchanges on one port never interleave.
  [[nodiscard]] std::unique_lock<std::mutex> LockExchange() {
    return std::unique_lock<std::mutex>(lock_);
  }
  // The lock when no exchange holds it; an empty lock otherwise.
  [[nodiscard]] std::unique_lock<std::mutex> LockExchange(std::try_to_lock_t) {
    return std::unique_lock<std::mutex>(lock_, std::try_to_lock);
  }

  int PortNumber() const { return portNumber_; }
  std::string PortName() const;
  const std::string& DevicePath() const { return devicePath_; }

 private:
  platform::TSerialDevice& Handle();
  void ApplySettings();
  template <typename TCall>
  auto Retry(const char* failureText, TCall&& call);

  std::unique_ptr<platform::TSerialDevice> device_;
  int32_t timeout_ = 0;
  int32_t baudRate_ = 0;
  int32_t readDeadline_ = 0;
  const int portNumber_;
  const std::string devicePath_;
  const std::stop_token stop_;
  std::mutex lock_;
};

}  // namespace fiscal::link
