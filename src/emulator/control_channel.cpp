/*
 * Serves a text control interface over a Unix stream socket and provides the matching one-shot
 * client. The constructor binds and listens, then starts a jthread running Serve. Serve accepts
 * one client at a time and hands it to ServeClient, which splits the incoming bytes into lines,
 * passes each line to the handler, and sends back the reply plus a newline. Both loops poll with a
 * short timeout so the destructor's stop request ends them. SendControlCommand connects, sends one
 * line, and reads back one line under a receive timeout.
 */
#include "emulator/control_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace emulator {

namespace {

// SendControlCommand gives up after this long with no full reply line, for example while the
// server is busy with another client.
constexpr int kReplyTimeoutSeconds = 5;

// Bounds how long Serve or ServeClient can take to notice a stop request.
constexpr int kPollMs = 50;
// A command line longer than this is not a command.
constexpr size_t kMaxLine = 256;

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The check uses >= because the path needs one more byte for its terminating zero.
  if (path.size() >= sizeof address.sun_path) {
    throw platform::ESystemError(ENAMETOOLONG, "Control socket path too long: " + path);
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

void SendAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE. The rest of the text is then
    // dropped without any report.
    if (n <= 0) return;  // the client went away
    done += static_cast<size_t>(n);
  }
}

}  // namespace

TControlChannel::TControlChannel(const std::string& path, THandler handler)
    : path_(path), handler_(std::move(handler)) {
  const sockaddr_un address = AddressOf(path);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) platform::ThrowLastError();
  // Removes a stale socket file first; otherwise bind would fail on the existing path.
  unlink(path.c_str());
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 4) != 0) {
    // Saves errno because close can overwrite it before ThrowLastError reads it.
    const int code = errno;
    close(listener_);
    errno = code;
    platform::ThrowLastError();
  }
  // Starts the thread last, so Serve sees listener_ fully set up.
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

TControlChannel::~TControlChannel() {
  // Stops and joins the thread before closing listener_, so Serve never polls a closed descriptor.
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  close(listener_);
  unlink(path_.c_str());
}

void TControlChannel::Serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Blocks until this client leaves or a stop is requested; later clients wait in the listen
    // backlog of 4.
    ServeClient(client, stop);
    close(client);
  }
}

void TControlChannel::ServeClient(int client, std::stop_token stop) {
  std::string buffer;
  while (!stop.stop_requested()) {
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    char chunk[128];
    const ssize_t n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    buffer.append(chunk, static_cast<size_t>(n));
    // One chunk can hold several lines, and each one gets its own reply.
    for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
      std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      // Drops a trailing CR so that CRLF clients send the same commands as LF ones.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      SendAll(client, handler_(line) + "\n");
    }
    // Checked after complete lines are taken out, so only an unterminated remainder over 256 bytes
    // ends the session.
    if (buffer.size() > kMaxLine) {
      SendAll(client, "error: line too long\n");
      return;
    }
  }
}

std::string SendControlCommand(const std::string& path, const std::string& command) {
  const sockaddr_un address = AddressOf(path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) platform::ThrowLastError();
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int code = errno;
    close(fd);
    throw platform::ESystemError(code, path + ": " + std::strerror(code));
  }
  // A frsim that does not answer (its channel busy with another client) is an error, not a wait
  // without end.
  const timeval replyTimeout{kReplyTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &replyTimeout, sizeof replyTimeout);
  SendAll(fd, command + "\n");
  std::string reply;
  char c;
  bool ended = false;
  // Reads one byte at a time so nothing past the newline is consumed. When the receive timeout
  // expires, recv fails and the loop ends.
  while (recv(fd, &c, 1, 0) == 1) {
    if (c == '\n') {
      ended = true;
      break;
    }
    reply += c;
  }
  close(fd);
  // A closed connection or a timeout before the newline both end up here.
  if (!ended) throw std::runtime_error(path + ": no reply from frsim");
  return reply;
}

}  // namespace emulator
