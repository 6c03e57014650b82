#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "fiscal/link/serial_port.h"
#include "platform/port_map.h"

namespace printserver::net {

// Stands for "no session" where a port records its opener or locker.
inline constexpr int32_t kNoSession = 0;

// One COM port any session has touched: its serial port, who opened it last and who locks it.
// Sessions are recorded by id: a session that has ended is never mistaken for a later one.
class TPort {
 public:
  TPort(int portNumber, std::string devicePath, std::stop_token stop)
      : serialPort_(portNumber, std::move(devicePath), std::move(stop)) {}

  int PortNumber() const { return serialPort_.PortNumber(); }
  fiscal::link::TSerialPort& SerialPort() { return serialPort_; }

  // Guarded by the port table's lock.
  int32_t Locker() const { return locker_; }
  void SetLocker(int32_t sessionId) { locker_ = sessionId; }
  int32_t Opener() const { return opener_; }
  void SetOpener(int32_t sessionId) { opener_ = sessionId; }

  // The port's command lock: held by a session command for the whole of its work on the port
  // (opening, closing, exchanges and print waits), so that commands on one port run one at a
  // time and nothing else changes the serial port meanwhile.
  [[nodiscard]] std::unique_lock<std::mutex> CommandLock() {
    return std::unique_lock(commandMutex_);
  }
  // The command lock if no command holds it; for those who must never wait for a command.
  [[nodiscard]] std::unique_lock<std::mutex> TryCommandLock() {
    return std::unique_lock(commandMutex_, std::try_to_lock);
  }

 private:
  int32_t locker_ = kNoSession;
  int32_t opener_ = kNoSession;
  std::mutex commandMutex_;
  fiscal::link::TSerialPort serialPort_;
};

// The port table of one server. Entries are created on demand, on the devices the server's port
// map names, and live until Clear; a stop request ends every wait of their serial ports.
// Callers hold Lock() around every lookup and change; it is only ever held briefly.
class TPorts {
 public:
  TPorts(const platform::TPortMap& portMap, std::stop_token stop)
      : portMap_(portMap), stop_(std::move(stop)) {}

  [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  TPort* Find(int portNumber);
  TPort& FindOrCreate(int portNumber);
  // FindOrCreate under the lock. The entry stays until Clear, so the reference may be kept
  // after the lock is released.
  TPort& Entry(int portNumber);
  // Frees every entry, which closes its port. No command may be running.
  void Clear();

  // Administrative unlocks: they ignore who holds the lock. Take the lock themselves.
  void UnlockAll();
  void UnlockOne(int portNumber);

 private:
  const platform::TPortMap& portMap_;
  const std::stop_token stop_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<TPort>> ports_;
};

}  // namespace printserver::net
