#pragma once

#include <memory>
#include <string>

#include "fiscal/link/printer_connection.h"

namespace fiscal::remote {

class TPrintServerClient;
struct TReply;

// A printer shared by a print server: each exchange travels as one COMMAND request, and the
// server does the serial handshake and the print wait. Every failure is ECommunicationError.
class TRemoteConnection final : public link::IPrinterConnection {
 public:
  // Connects to the server; the printer is on its port COMn.
  TRemoteConnection(const std::string& host, int port, int comNumber,
                    int replyTimeoutMs = kReplyTimeoutMs);
  ~TRemoteConnection() override;

  void Close() override;
  void Reserved2() override {}
  void Disconnect() override;
  void Reserved4(int32_t) override {}
  void Reserved5() override {}
  // Opens the server's port with that baud rate and byte time-out.
  void Connect(int32_t baudRate, int32_t timeoutMs) override;
  void Send(int32_t answerTimeoutMs, const std::string& frame, std::string& answer) override;

  // Long enough for the server's wait for the end of a long report.
  static constexpr int kReplyTimeoutMs = 600000;

 private:
  // The reply to one line; any code but 300 raises with the reply's text.
  TReply Request(const std::string& line);

  std::unique_ptr<TPrintServerClient> client_;
  int comNumber_;
};

}  // namespace fiscal::remote
