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

namespace printserver::net {

namespace {

constexpr int kShortageRetryMs = 200;

// accept() failures that say the process or the system has run out of something: trying again
// at once would only fail again.
bool IsShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool SendAll(int socket, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int OpenListenSocket(int port) {
  // One IPv6 socket that also takes IPv4 clients; plain IPv4 where IPv6 is switched off.
  int s = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  const int no = 0;
  if (s >= 0) {
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
    const int code = errno;
    close(s);
    if (code != EAFNOSUPPORT && code != EADDRNOTAVAIL) {
      errno = code;
      return -1;
    }
  }
  s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int code = errno;
    close(s);
    errno = code;
    return -1;
  }
  return s;
}

int BoundPort(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

}  // namespace

TTcpListener::TTcpListener(THandlers handlers) : handlers_(std::move(handlers)) {}

TTcpListener::~TTcpListener() { Stop(); }

void TTcpListener::Start(int port) {
  if (IsActive()) return;
  const int s = OpenListenSocket(port);
  if (s < 0 || listen(s, SOMAXCONN) != 0) {
    const std::string reason = std::strerror(errno);
    if (s >= 0) close(s);
    throw std::runtime_error("Cannot listen on TCP port " + std::to_string(port) + ": " + reason);
  }
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  listenSocket_ = s;
  port_ = BoundPort(s);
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
    open = SendAll(connection.socket, result.reply);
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
