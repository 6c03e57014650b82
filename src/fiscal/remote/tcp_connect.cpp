/*
 * Opens a TCP connection to the first of a host's addresses, in resolver order, that accepts
 * within the time limit. The connect runs non-blocking so poll can bound it, and the socket is
 * then put back to blocking mode.
 */
#include "fiscal/remote/tcp_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fiscal::remote {

namespace {

// A server that does not answer a connect in this long is not there, whatever the caller is
// prepared to wait for a reply.
constexpr int kLongestConnectMs = 10000;

// 0 when the socket connected within timeoutMs, else the error code.
int ConnectWithin(int s, const sockaddr* address, socklen_t length, int timeoutMs) {
  const int flags = fcntl(s, F_GETFL);
  fcntl(s, F_SETFL, flags | O_NONBLOCK);
  if (connect(s, address, length) != 0) {
    // Any failure other than EINPROGRESS is returned at once, without waiting.
    if (errno != EINPROGRESS) return errno;
    pollfd p{s, POLLOUT, 0};
    int ready = 0;
    while ((ready = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    // On EINTR the poll above restarts with the full time-out again.
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the outcome of the connect started above, since a socket that turns writable
    // may still have failed.
    if (ready < 0 || getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    if (error != 0) return error;
  }
  // The socket must block again because SendLine and Call treat any send error other than EINTR as
  // a lost connection.
  fcntl(s, F_SETFL, flags);
  return 0;
}

}  // namespace

int ConnectTcp(const std::string& host, int port, int timeoutMs, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); code != 0) {
    error = "Cannot resolve " + host + ": " + gai_strerror(code);
    return -1;
  }
  int connected = -1;
  // Keeps only the reason from the last address tried; "no address" stays when socket() failed for
  // every address.
  std::string lastError = "no address";
  for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
    const int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) continue;
    // For example, timeoutMs 60000 gives each address 10000 ms, so three silent addresses can take
    // 30 s in all.
    const int limitMs = std::min(timeoutMs, kLongestConnectMs);
    if (const int code = ConnectWithin(s, a->ai_addr, a->ai_addrlen, limitMs); code != 0) {
      lastError = std::strerror(code);
      close(s);
      continue;
    }
    const int yes = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    connected = s;
  }
  freeaddrinfo(found);
  if (connected < 0) error = "Cannot connect to " + host + ":" + service + ": " + lastError;
  return connected;
}

}  // namespace fiscal::remote
