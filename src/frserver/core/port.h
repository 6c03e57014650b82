#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "frserver/core/protocol.h"

namespace frserver::core {

class TPorts;
class TTimer;

// Who holds a port's lock, as LockPort reports it and a window shows it.
struct TPortLockState {
  bool locked = false;
  std::optional<int32_t> owner;  // the client number
  uint32_t processId = 0;
  std::string applicationName;
  std::string computerName;
};

// The outcome of one exchange for a client.
struct TExchangeResult {
  int32_t code = 0;
  std::string text;
  std::string answer;
};

// One COM port shared by every client that names its number: one device, one baud rate and
// byte time-out, an advisory lock, and a lock timer that releases the lock and cancels a receipt
// left open by a client that went silent. Every member may be called from any thread: the port
// lock covers the device, a small state lock the lock data and the receipt flag.
class TPort : public TProtocol {
 public:
  static constexpr int32_t kDefaultBaudRate = 9600;
  static constexpr uint32_t kDefaultByteTimeoutMs = 50;
  // The long status request fills this much of the status buffer; its byte 13 is the mode.
  static constexpr size_t kStatusSize = 46;

  TPort(TPorts& owner, int32_t portId, int32_t portNumber);
  // Stops the timer (waiting for its event) and closes the device.
  ~TPort() override;

  int32_t PortId() const { return portId_; }
  int32_t PortNumber() const { return portNumber_; }

  // When the device is closed: takes the baud rate and byte time-out and opens it for the client.
  // Nothing changes when it is open.
  void OpenFirst(int32_t client, int32_t baudRate, uint32_t byteTimeoutMs);
  // Closes the device and opens it again with the stored baud rate.
  void OpenFor(int32_t client);
  void CloseFor(int32_t client);
  // False, changing nothing, when another client holds the lock.
  bool Lock(int32_t client, uint32_t processId, const std::string& applicationName,
            const std::string& computerName);
  // Succeeds for the lock owner, or for no client (an administrative unlock).
  bool Unlock(std::optional<int32_t> client);
  void SetReceiptOpen(uint32_t password);
  void ClearReceiptOpen();
  // Reopens the device for the client and makes one exchange, both under the port lock.
  TExchangeResult SendFor(int32_t client, uint32_t commandTimeoutMs, std::string_view frame);

  void ApplyTimerSettings();
  void RestartTimer();

  TPortLockState LockState() const;
  bool ReceiptOpen() const;
  int32_t BaudRate() const;
  bool DeviceOpen();
  TTimer& Timer() { return *timer_; }

 private:
  bool LockedBy(int32_t client) const;
  // These expect the port lock held.
  void OpenForLocked(int32_t client);
  void Send(uint32_t commandTimeoutMs, std::string_view frame);
  bool SendCommand(std::string_view body);
  void CancelOpenReceipt();
  // The lock timer's event.
  void OnLockTimer();

  const int32_t portId_;
  const int32_t portNumber_;
  TPorts& owner_;
  std::mutex portLock_;
  mutable std::mutex stateMutex_;
  TPortLockState lock_;
  int32_t baudRate_ = kDefaultBaudRate;
  uint32_t receiptPassword_ = 0;
  std::array<char, kStatusSize> status_{};
  bool receiptOpen_ = false;
  std::unique_ptr<TTimer> timer_;  // last: gone before the rest
};

}  // namespace frserver::core
