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
  while (!stop.stop_requested()) {
    pollfd fds[2] = {{listenSocket_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      common::Log().Error(std::string("accept: ") + std::strerror(errno));
      return;
    }
    if (fds[1].revents || stop.stop_requested()) return;
    const int client = accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Replies are whole lines written at once: send them without waiting for more.
    const int yes = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ReapFinished();
    auto connection = std::make_unique<TConnection>();
    connection->id = nextConnectionId_++;
    connection->socket = client;
    TConnection& ref = *connection;
    std::scoped_lock lock(connectionsMutex_);
    connections_.push_back(std::move(connection));
    ref.thread = std::jthread([this, &ref] { Serve(ref); });
  }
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
