#include "printserver/net/tcp_listener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "common/log_file.h"
#include "platform/tcp_socket.h"

namespace printserver::net {

namespace {

constexpr int kShortageRetryMs = 200;

// accept() failures that say the process or the system has run out of something: trying again
// at once would only fail again.
bool IsShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

TTcpListener::TTcpListener(THandlers handlers) : handlers_(std::move(handlers)) {}

TTcpListener::~TTcpListener() { Stop(); }

void TTcpListener::Start(int port) {
  if (IsActive()) return;
  const int s = platform::OpenTcpListenSocket(port);
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  listenSocket_ = s;
  port_ = platform::BoundPort(s);
  acceptThread_ = std::jthread([this](std::stop_token stop) { AcceptLoop(stop); });
}

void TTcpListener::Stop() {
  if (!IsActive()) return;
  acceptThread_.request_stop();
  const uint64_t one = 1;
  [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
  acceptThread_.join();
  close(listenSocket_);
  close(wakeFd_);
  listenSocket_ = -1;
  wakeFd_ = -1;
  std::list<std::unique_ptr<TConnection>> ending;
  {
    std::scoped_lock lock(connectionsMutex_);
    for (auto& connection : connections_) {
      if (connection->socket >= 0) shutdown(connection->socket, SHUT_RDWR);
    }
    ending.swap(connections_);
  }
  ending.clear();  // joins every connection thread
}

void TTcpListener::ReapFinished() {
  std::list<std::unique_ptr<TConnection>> finished;
  std::scoped_lock lock(connectionsMutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->finished) {
      finished.push_back(std::move(*it));
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void TTcpListener::AcceptLoop(std::stop_token stop) {
  // Set while descriptors, memory or threads run short. A connection that cannot be taken then
  // waits in the backlog, and the loop looks again after a pause instead of spinning; the
  // shortage is logged once, and again when connections are served.
  bool starved = false;
  const auto noteShortage = [&starved](const std::string& what) {
    if (!starved) {
      common::Log().Error("Cannot take a connection (" + what + "); trying again every " +
                          std::to_string(kShortageRetryMs) + " ms");
    }
    starved = true;
  };
  while (!stop.stop_requested()) {
    if (starved) {
      pollfd wake{wakeFd_, POLLIN, 0};
      if (poll(&wake, 1, kShortageRetryMs) > 0) return;
    }
    pollfd fds[2] = {{listenSocket_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno != EINTR) noteShortage(std::string("poll: ") + std::strerror(errno));
      continue;
    }
    if (fds[1].revents || stop.stop_requested()) return;
    const int client = accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (IsShortage(errno)) noteShortage(std::string("accept: ") + std::strerror(errno));
      continue;  // anything else concerns that one connection only
    }
    if (const std::string failure = StartConnection(client); !failure.empty()) {
      noteShortage(failure);
      continue;
    }
    if (starved) common::Log().Info("Connections are taken again");
    starved = false;
  }
}

std::string TTcpListener::StartConnection(int client) {
  // Replies are whole lines written at once: send them without waiting for more.
  const int yes = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  ReapFinished();
  std::scoped_lock lock(connectionsMutex_);
  bool listed = false;
  try {
    connections_.push_back(std::make_unique<TConnection>());
    listed = true;
    TConnection& connection = *connections_.back();
    connection.id = nextConnectionId_++;
    connection.socket = client;
    connection.thread = std::jthread([this, &connection] { Serve(connection); });
  } catch (const std::exception& error) {
    // No thread (or no memory) for it: the client sees its connection closed.
    if (listed) connections_.pop_back();
    close(client);
    return std::string("new connection: ") + error.what();
  }
  return {};
}

void TTcpListener::Serve(TConnection& connection) {
  if (handlers_.onConnect) handlers_.onConnect(connection.id);
  std::string buffer;
  bool open = true;
  while (open) {
    const auto end = buffer.find('\n');
    if (end == std::string::npos) {
      if (buffer.size() > kMaxLineLength) break;  // an over-long line ends the connection
      char chunk[4096];
      const ssize_t n = recv(connection.socket, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
      continue;
    }
    std::string line = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineLength) break;
    if (line.empty()) continue;
    const TLineResult result = handlers_.onLine(connection.id, line);
    if (result.close) break;
    open = platform::SendAll(connection.socket, result.reply);
  }
  shutdown(connection.socket, SHUT_RDWR);
  if (handlers_.onDisconnect) handlers_.onDisconnect(connection.id);
  // Under the lock, so that Stop never shuts down a descriptor number already reused.
  std::scoped_lock lock(connectionsMutex_);
  close(connection.socket);
  connection.socket = -1;
  connection.finished = true;
}

}  // namespace printserver::net
