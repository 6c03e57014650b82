/*
 * Adapts an ITovik server object to the printer-connection interface. Each method runs one server
 * member through Guarded, and Check turns a nonzero result code into an error that carries the
 * server's description. Frames cross the server as hexadecimal text. The object introduces itself
 * to the server once, in the constructor, before any port call.
 */
#include "fiscal/remote/tovik_connection.h"

#include <unistd.h>

#include "common/log_file.h"
#include "fiscal/protocol/byte_utils.h"
#include "platform/computer_name.h"

namespace fiscal::remote {

using link::ECommunicationError;

namespace {}

template <typename TCall>
auto TTovikConnection::Guarded(TCall&& call) {
  try {
    return call();
  } catch (const ECommunicationError&) {
    throw;
  } catch (const std::exception& error) {
    throw ECommunicationError(error.what());
  }
}

TTovikConnection::TTovikConnection(std::unique_ptr<ITovik> server, int comNumber)
    : server_(std::move(server)), comNumber_(comNumber) {
  Guarded([&] {
    return server_->Connect(static_cast<int32_t>(getpid()), common::ProgramName(),
                            platform::ComputerName());
  });
}

void TTovikConnection::Check(int32_t code) {
  if (code != 0) {
    throw ECommunicationError(std::to_string(code) + " " + server_->ResultDescription());
  }
}

void TTovikConnection::Close() {
  Guarded([&] { Check(server_->ClosePort()); });
}

void TTovikConnection::Disconnect() { Close(); }

void TTovikConnection::Connect(int32_t baudRate, int32_t timeoutMs) {
  Guarded([&] { Check(server_->OpenPort(comNumber_, baudRate, timeoutMs)); });
}

void TTovikConnection::Send(int32_t answerTimeoutMs, const std::string& frame,
                            std::string& answer) {
  Guarded([&] {
    int32_t code = 0;
    const std::string text =
        server_->SendData(answerTimeoutMs, protocol::StrToHexText(frame), code);
    // The code is checked before decoding, so a failed exchange reports the server's code and text
    // rather than an empty answer.
    Check(code);
    answer = protocol::HexToStr(text);
    // The server ends an exchange without an answer normally; to the device it is a lost link.
    if (answer.empty()) throw ECommunicationError("No answer from the printer");
  });
}

}  // namespace fiscal::remote
