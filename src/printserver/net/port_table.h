#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "fiscal/link/serial_port.h"
#include "platform/port_map.h"

namespace printserver::net {

class TSession;

// One COM port any session has touched: its serial port, who opened it last and who locks it.
class TPort {
 public:
  explicit TPort(int portNumber)
      : serialPort_(portNumber, platform::TPortMap::Instance().DevicePath(portNumber)) {}

  int PortNumber() const { return serialPort_.PortNumber(); }
  fiscal::link::TSerialPort& SerialPort() { return serialPort_; }

  const TSession* Locker() const { return locker_; }
  void SetLocker(const TSession* session) { locker_ = session; }
  const TSession* Opener() const { return opener_; }
  void SetOpener(const TSession* session) { opener_ = session; }

 private:
  const TSession* locker_ = nullptr;
  const TSession* opener_ = nullptr;
  fiscal::link::TSerialPort serialPort_;
};

// The process-wide port table. Entries are created on demand and live until Clear.
// Callers hold Lock() around every lookup and change.
class TPorts {
 public:
  static TPorts& Instance();

  [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  TPort* Find(int portNumber);
  TPort& FindOrCreate(int portNumber);
  // Frees every entry, which closes its port.
  void Clear();

  // Administrative unlocks: they ignore who holds the lock. Take the lock themselves.
  void UnlockAll();
  void UnlockOne(int portNumber);

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<TPort>> ports_;
};

}  // namespace printserver::net
