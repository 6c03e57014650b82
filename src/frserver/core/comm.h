#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace platform {
class TPortMap;
class TSerialDevice;
}  // namespace platform

namespace frserver::core {

// The serial port of a shared printer: an exclusively opened device in raw 8N1 without flow
// control, with the read time-outs of the FR server's exchange. Not thread-safe: the port lock
// of TPort serialises its use.
class TComm {
 public:
  // Ceilings of the waits a client chooses, so that no exchange waits without end.
  static constexpr uint32_t kMaxByteTimeoutMs = 5000;

  // A stop request ends every wait for the line with platform::EStopRequested.
  TComm(const platform::TPortMap& portMap, std::stop_token stop);
  virtual ~TComm();
  TComm(const TComm&) = delete;
  TComm& operator=(const TComm&) = delete;

  // Opens COMn unless open: raises EDriverError -3 when another program holds the device, -2 when
  // it cannot be opened otherwise; a failure to set the line raises platform::ESystemError.
  void Open(int32_t portNumber, int32_t baudRate);
  void Close();
  bool IsOpen() const { return device_ != nullptr; }

  uint32_t ByteTimeout() const { return byteTimeout_; }
  // Taken up to kMaxByteTimeoutMs.
  void SetByteTimeout(uint32_t milliseconds);
  // The reads that follow wait the byte time-out for each byte and the constant once.
  void SetTimeouts(uint32_t constantMs);
  void Purge();
  // True when every byte went out.
  bool Write(std::string_view bytes);
  // True when a byte came.
  bool ReadByte(char& byte);
  // Reads up to count bytes into bytes; true only when all of them came.
  bool Read(size_t count, std::string& bytes);

 private:
  platform::TSerialDevice& Device();

  const platform::TPortMap& portMap_;
  std::stop_token stop_;
  std::unique_ptr<platform::TSerialDevice> device_;
  uint32_t byteTimeout_ = 0;
  uint32_t constantMs_ = 0;
};

}  // namespace frserver::core
