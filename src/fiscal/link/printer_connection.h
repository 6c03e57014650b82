#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fiscal::link {

// Every failure of a printer exchange.
class ECommunicationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One way of reaching a printer: a local serial line, or a print server on the network.
// The operations keep their fixed order; slots 2, 4 and 5 are reserved.
class IPrinterConnection {
 public:
  virtual ~IPrinterConnection() = default;

  virtual void Close() = 0;
  virtual void Reserved2() = 0;
  virtual void Disconnect() = 0;
  virtual void Reserved4(int32_t value) = 0;
  virtual void Reserved5() = 0;
  virtual void Connect(int32_t baudRate, int32_t timeoutMs) = 0;
  // One exchange: sends the complete frame, returns the complete answer frame (STX to LRC).
  // Raises ECommunicationError.
  virtual void Send(int32_t answerTimeoutMs, const std::string& frame, std::string& answer) = 0;
};

}  // namespace fiscal::link
