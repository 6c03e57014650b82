/*
 * Speaks the print server's line protocol over one TCP socket. SendLine writes a line in
 * Windows-1251 ending in CR LF. ReadLine cuts lines from a buffer that keeps any bytes read past
 * the last line. Request pairs the two and gathers a reply whose lines each start with a
 * three-digit code, a minus after the code marking every line but the last.
 */
#include "fiscal/remote/print_server_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/win1251.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/command_record.h"
#include "fiscal/remote/tcp_connect.h"

namespace fiscal::remote {

// For example, 1000 ms and the frame 02 01 41 40 give the text E803000002014140.
std::string CommandRecord(int32_t answerTimeoutMs, const std::string& frame) {
  return protocol::StrToHexText(
      protocol::EncodeCommandRecord(static_cast<uint32_t>(answerTimeoutMs), frame));
}

std::string TReply::Text() const {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

TPrintServerClient::TPrintServerClient(const std::string& host, int port, int timeoutMs)
    : timeoutMs_(timeoutMs) {
  std::string error;
  socket_ = ConnectTcp(host, port, timeoutMs, error);
  if (socket_ < 0) throw EClientError(error);
}

TPrintServerClient::~TPrintServerClient() {
  if (socket_ >= 0) close(socket_);
}

void TPrintServerClient::SendLine(const std::string& line) {
  const std::string bytes = common::Utf8ToWin1251(line) + "\r\n";
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a dropped connection an EPIPE error here instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EClientError(std::string("Connection lost: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

std::string TPrintServerClient::ReadLine() {
  for (;;) {
    // Checks the buffer before polling, since an earlier read may already hold the next line of a
    // multi-line reply.
    if (const auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return common::Win1251ToUtf8(line);
    }
    pollfd p{socket_, POLLIN, 0};
    // The wait applies to each read, not each line, so a server that trickles bytes can keep one
    // line going longer than timeoutMs_.
    const int ready = poll(&p, 1, timeoutMs_);
    if (ready == 0) throw EClientError("No reply from the print server");
    if (ready < 0 && errno == EINTR) continue;
    char chunk[4096];
    const ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EClientError("The print server closed the connection");
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

TReply TPrintServerClient::Request(const std::string& line) {
  SendLine(line);
  TReply reply;
  for (;;) {
    const std::string text = ReadLine();
    // Three digits, then nothing, a blank or a minus: anything else is not a print server.
    const bool wellFormed = text.size() >= 3 && std::isdigit(static_cast<unsigned char>(text[0])) &&
                            std::isdigit(static_cast<unsigned char>(text[1])) &&
                            std::isdigit(static_cast<unsigned char>(text[2])) &&
                            (text.size() == 3 || text[3] == ' ' || text[3] == '-');
    if (!wellFormed) throw EClientError("Not a print server reply: " + text.substr(0, 80));
    // Every line sets the code, so the last line's code is the reply's. For example, "300-abc"
    // then "300 def" give code 300 with the lines abc and def.
    reply.code = std::stoi(text.substr(0, 3));
    if (text.size() == 3) return reply;  // the code alone
    reply.lines.push_back(text.substr(4));
    if (text[3] != '-') return reply;  // the last line has a blank after the code
  }
}

bool TPrintServerClient::ClosedByServer(int timeoutMs) {
  pollfd p{socket_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char byte;
  // MSG_PEEK leaves any waiting byte in the socket. recv gives 0 only at an orderly close, so
  // pending data counts as still open.
  return recv(socket_, &byte, 1, MSG_PEEK) == 0;
}

}  // namespace fiscal::remote
