/*
 * Carries the printer link through a print server, one server request for each operation. A reply
 * code other than kReplySuccess, or any client error, becomes ECommunicationError. Send wraps a
 * frame in a COMMAND record and turns the hexadecimal reply text back into bytes.
 */
#include "fiscal/remote/remote_connection.h"

#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/command_record.h"
#include "fiscal/remote/print_server_client.h"

namespace fiscal::remote {

using link::ECommunicationError;

namespace {}

TRemoteConnection::TRemoteConnection(const std::string& host, int port, int comNumber,
                                     int replyTimeoutMs)
    : comNumber_(comNumber) {
  try {
    client_ = std::make_unique<TPrintServerClient>(host, port, replyTimeoutMs);
  } catch (const EClientError& error) {
    // Rewrapping keeps callers of IPrinterConnection to the one error type they already catch,
    // including failures while connecting.
    throw ECommunicationError(error.what());
  }
}

TRemoteConnection::~TRemoteConnection() = default;

TReply TRemoteConnection::Request(const std::string& line) {
  TReply reply;
  try {
    reply = client_->Request(line);
  } catch (const EClientError& error) {
    throw ECommunicationError(error.what());
  }
  // The server's code and text go into the message, so the caller sees why the server refused.
  if (reply.code != protocol::kReplySuccess) {
    throw ECommunicationError(std::to_string(reply.code) + " " + reply.Text());
  }
  return reply;
}

void TRemoteConnection::Connect(int32_t baudRate, int32_t timeoutMs) {
  Request("OPENPORT " + std::to_string(comNumber_) + " " + std::to_string(baudRate) + " " +
          std::to_string(timeoutMs));
}

// Close and Disconnect send the same CLOSEPORT request.
void TRemoteConnection::Close() { Request("CLOSEPORT"); }

void TRemoteConnection::Disconnect() { Request("CLOSEPORT"); }

void TRemoteConnection::Send(int32_t answerTimeoutMs, const std::string& frame,
                             std::string& answer) {
  answer = protocol::HexToStr(Request("COMMAND " + CommandRecord(answerTimeoutMs, frame)).Text());
}

}  // namespace fiscal::remote
