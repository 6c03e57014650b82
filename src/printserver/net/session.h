#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace common {
class IClock;
}

namespace fiscal::device {
class TPrinterModels;
}  // namespace fiscal::device

namespace fiscal::link {
class TSerialPort;
}

namespace printserver::net {

class TPorts;

// Identifies the network connection a session belongs to.
using TConnectionId = uint64_t;

// The print server's default operator password, used when a frame is too short to carry one.
inline constexpr int32_t kDefaultPassword = 79;
// Ceilings of the time-outs clients give: the answer time-out of a COMMAND record and the port
// time-out of OPENPORT. A client cannot make the server wait for a silent printer any longer.
inline constexpr int32_t kMaxAnswerTimeoutMs = 60000;
inline constexpr int32_t kMaxPortTimeoutMs = 10000;
// What a request gets that the server's stop has cut short.
inline constexpr const char* kStoppingText = "Сервер останавливается";
// Pause before a command refused with 50h (still printing) goes out again.
inline constexpr int64_t kBusyRetryMs = 100;

// What the sessions of one server share; the server owns all of it.
struct TSessionContext {
  TPorts& ports;
  common::IClock& clock;
  std::stop_token stop;            // the server is stopping: no wait goes on
  int64_t printWaitTimeoutMs = 0;  // the longest wait for printing before a command; 0: none
  int statusCommand = 0;           // the status request of the print wait
  std::shared_ptr<const fiscal::device::TPrinterModels> models;
};

// What a session shows of itself to other threads.
struct TSessionInfo {
  int32_t id = 0;
  std::string processId;
  std::string computer;
  std::string application;
};

// One network client: its identity and its current port; it forwards printer commands and waits
// for the end of printing between them.
// The commands run on the connection's thread under the session lock (TSessions::CommandLock);
// Info, PortNumber and IdleMilliseconds may be read from any thread.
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
  // Releases what the session holds on its current port: run when the connection ends.
  void ReleaseCurrentPort();
  // The idle check's close: the current port only if this session opened it and no command is
  // exchanging on it, so that an idle client never takes a port from under a working one.
  void CloseIdlePort();

  int32_t Id() const { return id_; }
  TConnectionId Connection() const { return connection_; }
  int32_t PortNumber() const;
  int64_t IdleMilliseconds() const;
  TSessionInfo Info() const;

 private:
  void Touch();
  // Sends one record and returns the printer's error code (-1 when the answer has none).
  int RunCommand(fiscal::link::TSerialPort& port, int32_t timeoutMs, const std::string& frame,
                 int previousCode, std::string& answer);
  // Raises when the server stops or the wait for printing has reached its limit.
  void CheckPrintWait(int64_t deadlineMs) const;
  // Polls the printer until it has printed, as the operator of the frame about to be sent.
  void WaitForPrintEnd(fiscal::link::TSerialPort& port, const std::string& frame,
                       int64_t deadlineMs);

  const TSessionContext& context_;
  const int32_t id_;
  const TConnectionId connection_;
  mutable std::mutex mutex_;  // guards the fields below
  int64_t lastActivityMs_ = 0;
  int32_t portNumber_ = 1;
  std::string processId_;
  std::string computer_;
  std::string application_;
};

}  // namespace printserver::net
