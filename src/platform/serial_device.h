#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace platform {

// A wait of the serial device ended by a stop request.
class EStopRequested : public std::runtime_error {
 public:
  EStopRequested() : std::runtime_error("Interrupted by a stop request") {}
};

// One open tty in raw 8N1 without flow control, opened exclusively.
// Every call makes one attempt and raises ESystemError when the system refuses it. A stop
// request ends every wait for the line, then and later, with EStopRequested.
class TSerialDevice {
 public:
  // Opens an existing tty for reading and writing; raises ESystemError.
  explicit TSerialDevice(const std::string& path, std::stop_token stop = {});
  ~TSerialDevice();
  TSerialDevice(const TSerialDevice&) = delete;
  TSerialDevice& operator=(const TSerialDevice&) = delete;

  const std::string& Path() const { return path_; }
  // False for something that is not a terminal (a file or a socket named as a port).
  bool IsTerminal() const { return terminal_; }

  // Whether the line can run at this rate.
  static bool SupportsBaudRate(int baudRate);
  // Raw mode, 8 data bits, no parity, one stop bit, no flow control, at the given rate
  // (0 keeps the present rate); std::invalid_argument for a rate the line cannot run.
  void Configure(int baudRate);
  // Sets or clears DTR and RTS; false when the device has no modem lines (a pseudo-terminal).
  bool SetModemLines(bool dtr, bool rts);

  // Writes within the deadline; returns the number of bytes written (fewer when it passed).
  size_t Write(const char* data, size_t size, int deadlineMs);
  // Reads up to size bytes: waits at most totalMs in all, and once a byte has come at most
  // intervalMs for each next one (0: no interval limit). Returns the number of bytes read.
  size_t Read(char* data, size_t size, int intervalMs, int totalMs);
  // Drops both queues.
  void Purge();
  // Waits until everything written has left the driver, five seconds at most.
  void Drain();

 private:
  // Waits until the line is ready for the events or the time is up; true when ready. With no
  // events it only pauses. Raises EStopRequested once a stop has been requested.
  bool WaitReady(short events, std::chrono::microseconds timeout);

  std::string path_;
  int fd_ = -1;
  bool terminal_ = false;
  bool pseudoTerminal_ = false;
  // Readable once a stop has been requested; polled beside the line.
  int stopFd_ = -1;
  std::optional<std::stop_callback<std::function<void()>>> onStop_;
};

}  // namespace platform
