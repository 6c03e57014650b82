#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fiscal/protocol/command_record.h"

namespace fiscal::remote {

// The connection to the print server failed or broke.
class EClientError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One reply of the print server: its code and its text lines (UTF-8).
struct TReply {
  int code = 0;
  std::vector<std::string> lines;
  bool Ok() const { return code == protocol::kReplySuccess; }
  // The lines joined with line feeds.
  std::string Text() const;
};

// One record of a COMMAND request as hexadecimal text: the 4-byte answer time-out and the frame.
// Records follow one another in the request: "COMMAND " + record + record ...
std::string CommandRecord(int32_t answerTimeoutMs, const std::string& frame);

// A client of the print server's line protocol over TCP. One request at a time.
class TPrintServerClient {
 public:
  // Connects; raises EClientError. timeoutMs bounds the connect and every reply.
  TPrintServerClient(const std::string& host, int port, int timeoutMs = 60000);
  ~TPrintServerClient();
  TPrintServerClient(const TPrintServerClient&) = delete;
  TPrintServerClient& operator=(const TPrintServerClient&) = delete;

  // Sends one line (UTF-8; sent in Windows-1251) and reads the whole reply.
  TReply Request(const std::string& line);
  // Sends one line without waiting for a reply (for a line the server answers by closing).
  void SendLine(const std::string& line);
  // True when the server has closed the connection (waits up to timeoutMs for it).
  bool ClosedByServer(int timeoutMs);

 private:
  std::string ReadLine();

  int socket_ = -1;
  int timeoutMs_;
  std::string buffer_;
};

}  // namespace fiscal::remote
