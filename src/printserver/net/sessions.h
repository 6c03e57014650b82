#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fiscal::device {
class TFiscalPrinterDevice;
}

namespace printserver::net {

class TPort;

// Identifies the network connection a session belongs to.
using TConnectionId = uint64_t;

// The print server's default operator password, used when a frame is too short to carry one.
inline constexpr int32_t kDefaultPassword = 79;

// One network client: its identity, its current port and the device that waits for printing.
// Every operation runs under the session lock (TSessions::Lock).
class TSession {
 public:
  TSession(int32_t id, TConnectionId connection);
  ~TSession();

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

  const int32_t id_;
  int64_t lastActivityTick_ = 0;
  std::string processId_;
  int32_t portNumber_ = 1;
  const TConnectionId connection_;
  std::string computer_;
  std::string application_;
  std::unique_ptr<fiscal::device::TFiscalPrinterDevice> device_;
};

// The process-wide session list and the session lock.
class TSessions {
 public:
  static TSessions& Instance();

  [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  size_t Count() const { return sessions_.size(); }
  TSession& Item(size_t index) { return *sessions_[index]; }

  // These expect the caller to hold Lock().
  TSession& Create(TConnectionId connection);
  TSession* Find(TConnectionId connection);
  // Raises "Сессия не найдена" when the connection has no session.
  TSession& Get(TConnectionId connection);
  // Removes the session of the connection and releases what it held on its current port.
  void Destroy(TConnectionId connection);
  void Clear();
  // Closes the port of every session idle for longer than limitMs.
  void CloseIdleSessions(int64_t limitMs);

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<TSession>> sessions_;
  int32_t nextId_ = 1;
};

}  // namespace printserver::net
