/*
 * Wraps the BSD socket calls. OpenTcpListenSocket tries a dual-stack IPv6 socket first and falls
 * back to IPv4. BoundPort reads back the port the system actually chose, which callers need after
 * asking for port 0. SendAll pushes a whole buffer through repeated send calls.
 */
#include "platform/tcp_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

[[noreturn]] void ThrowListenError(int port, int code) {
  throw std::runtime_error("Cannot listen on TCP port " + std::to_string(port) + ": " +
                           std::strerror(code));
}

}  // namespace

int OpenTcpListenSocket(int port) {
  const int yes = 1;
  const int no = 0;
  int s = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s >= 0) {
    // SO_REUSEADDR lets the port be bound again while earlier connections on it are still in
    // TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Clearing IPV6_V6ONLY lets IPv4 clients reach this socket as IPv4-mapped addresses.
    setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(s, SOMAXCONN) == 0) {
      return s;
    }
    const int code = errno;
    close(s);
    // Only these two codes, which mean IPv6 is unavailable, lead to the IPv4 attempt; any other
    // error, such as EADDRINUSE, is raised at once. If the IPv6 socket call itself fails, IPv4 is
    // tried whatever errno says.
    if (code != EAFNOSUPPORT && code != EADDRNOTAVAIL) ThrowListenError(port, code);
  }
  s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) ThrowListenError(port, errno);
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(s, SOMAXCONN) != 0) {
    const int code = errno;
    close(s);
    ThrowListenError(port, code);
  }
  return s;
}

int BoundPort(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  return 0;
}

bool SendAll(int socket, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer produce an EPIPE error instead of the SIGPIPE signal.
    const ssize_t n = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte send, and any error other than EINTR (EAGAIN on a non-blocking socket among
    // them), ends the call with false. Bytes already sent stay sent.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform
