#pragma once

#include <memory>

#include "fiscal/link/printer_connection.h"
#include "fiscal/remote/tovik_interface.h"

namespace fiscal::remote {

// A printer shared by an FR server: each exchange is one SendData of the frame as hexadecimal
// text on the server's port COMn. Every failure is ECommunicationError with the server's text.
class TTovikConnection final : public link::IPrinterConnection {
 public:
  // Introduces this program to the server (process id, program name, computer name), so that a
  // lock shows who holds it.
  TTovikConnection(std::unique_ptr<ITovik> server, int comNumber);

  void Close() override;
  void Reserved2() override {}
  void Disconnect() override;
  void Reserved4(int32_t) override {}
  void Reserved5() override {}
  // Opens the server's port with that baud rate and byte time-out (kept if already open).
  void Connect(int32_t baudRate, int32_t timeoutMs) override;
  void Send(int32_t answerTimeoutMs, const std::string& frame, std::string& answer) override;

 private:
  // Runs a call; any exception becomes ECommunicationError.
  template <typename TCall>
  auto Guarded(TCall&& call);
  void Check(int32_t code);

  std::unique_ptr<ITovik> server_;
  int comNumber_;
};

}  // namespace fiscal::remote
