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

  int32_t Locker() const { return locker_; }
  void SetLocker(int32_t sessionId) { locker_ = sessionId; }
  int32_t Opener() const { return opener_; }
  void SetOpener(int32_t sessionId) { opener_ = sessionId; }
  // Whether a session command is exchanging on the port now; nobody else may close it then.
  bool InUse() const { return users_ > 0; }

 private:
  friend class TPortUse;

  int32_t locker_ = kNoSession;
  int32_t opener_ = kNoSession;
  int users_ = 0;
  fiscal::link::TSerialPort serialPort_;
};

// The port table of one server. Entries are created on demand, on the devices the server's port
// map names, and live until Clear; a stop request ends every wait of their serial ports.
// Callers hold Lock() around every lookup and change.
class TPorts {
 public:
  TPorts(const platform::TPortMap& portMap, std::stop_token stop)
      : portMap_(portMap), stop_(std::move(stop)) {}

  [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  TPort* Find(int portNumber);
  TPort& FindOrCreate(int portNumber);
  // Frees every entry, which closes its port.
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

// A port marked as in use for as long as a session command exchanges on it.
class TPortUse {
 public:
  TPortUse(TPorts& ports, int portNumber);
  ~TPortUse();
  TPortUse(const TPortUse&) = delete;
  TPortUse& operator=(const TPortUse&) = delete;

  fiscal::link::TSerialPort& SerialPort() { return port_->SerialPort(); }

 private:
  TPorts& ports_;
  TPort* port_;
};

}  // namespace printserver::net
