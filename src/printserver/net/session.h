#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace common {
class IClock;
}

namespace fiscal::device {
class TFiscalPrinterDevice;
}

namespace printserver::net {

class TPort;
class TPorts;

// Identifies the network connection a session belongs to.
using TConnectionId = uint64_t;

// The print server's default operator password, used when a frame is too short to carry one.
inline constexpr int32_t kDefaultPassword = 79;

// What the sessions of one server share; the server owns all of it.
struct TSessionContext {
  TPorts& ports;
  common::IClock& clock;
};

// One network client: its identity, its current port and the device that waits for printing.
class TSession {
 public:
  TSession(int32_t id, TConnectionId connection, const TSessionContext& context);
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  void OpenPort(int32_t portNumber, int32_t baudRate, int32_t timeoutMs);
  void ClosePort();
  void LockPort(int32_t portNumber);
  void UnlockPort(int32_t portNumber);
  void SetIdentity(const std::string& processId, const std::string& computer,
                   const std::string& application);
  // Runs the forwarded commands (time-out and frame records); returns the last answer frame.
  std::string Execute(const std::string& commands);
  int64_t IdleMilliseconds() const;

  int32_t Id() const { return id_; }
  TConnectionId Connection() const { return connection_; }
  int32_t PortNumber() const { return portNumber_; }
  const std::string& ProcessId() const { return processId_; }
  const std::string& Computer() const { return computer_; }
  const std::string& Application() const { return application_; }

  // Releases what the session holds on its current port: run when the connection ends.
  void ReleaseCurrentPort();

 private:
  void Touch();
  // Sends one record and returns the printer's error code (-1 when the answer has none).
  int RunCommand(int32_t timeoutMs, const std::string& frame, int previousCode,
                 std::string& answer);
  // Polls the printer until it has printed, as the operator of the frame about to be sent.
  void WaitForPrintEnd(const std::string& frame);
  int SendFrame(int32_t timeoutMs, const std::string& frame, std::string& answer);
  fiscal::device::TFiscalPrinterDevice& Device();
  TPort& CurrentPort();

  const TSessionContext& context_;
  const int32_t id_;
  int64_t lastActivityTick_ = 0;
  std::string processId_;
  int32_t portNumber_ = 1;
  const TConnectionId connection_;
  std::string computer_;
  std::string application_;
  std::unique_ptr<fiscal::device::TFiscalPrinterDevice> device_;
  int32_t devicePortNumber_ = 0;  // the port the device talks to
};

}  // namespace printserver::net
