/*
 * Opens the local Unix listening socket and serves connections on it or on a socket handed in. One
 * accept thread polls the listening socket together with an eventfd that the destructor writes to.
 * Each accepted client becomes a TConnection whose own thread runs Serve, answering each call
 * block through a per-connection TCallInterpreter. connectionsMutex_ guards the list and each
 * connection's socket field, and ReapFinished drops finished connections on each accept and each
 * ConnectionCount.
 */
#include "frserver/transport/listener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "common/clock.h"
#include "common/log_file.h"
#include "fiscal/remote/tovik_wire.h"
#include "platform/tcp_socket.h"

namespace frserver::transport {

namespace {

// A peer that takes no result for this long is given up.
constexpr int kSendTimeoutSeconds = 60;

[[noreturn]] void ThrowSocketError(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

sockaddr_un UnixAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name needs room in sun_path for its terminating zero, so a path as long as the array is
  // refused rather than cut short.
  if (path.native().size() >= sizeof address.sun_path) {
    throw std::runtime_error("Socket path too long: " + path.string());
  }
  std::strcpy(address.sun_path, path.c_str());
  return address;
}

}  // namespace

int OpenUnixListenSocket(const std::filesystem::path& path) {
  const sockaddr_un address = UnixAddress(path);
  std::error_code ignored;
  // create_directories returns true only for a directory it made, so an existing directory keeps
  // its own mode.
  if (path.has_parent_path() && std::filesystem::create_directories(path.parent_path(), ignored)) {
    chmod(path.parent_path().c_str(), 0700);
  }
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) ThrowSocketError("Cannot make a socket");
  const auto* raw = reinterpret_cast<const sockaddr*>(&address);
  // Closing the socket may change errno, so the bind or listen error is saved and restored for the
  // message.
  const auto fail = [s, &path](const std::string& what) {
    const int code = errno;
    close(s);
    errno = code;
    ThrowSocketError(what + path.string());
  };
  if (bind(s, raw, sizeof address) != 0) {
    if (errno != EADDRINUSE) fail("Cannot listen on ");
    // Either a server answers there, or a dead one left its socket file behind.
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A successful connect means a live server accepts there; a refused one leaves a stale file,
    // which is unlinked before binding again.
    const bool served = probe >= 0 && connect(probe, raw, sizeof address) == 0;
    if (probe >= 0) close(probe);
    if (served) {
      close(s);
      throw std::runtime_error("Another server already listens on " + path.string());
    }
    unlink(path.c_str());
    if (bind(s, raw, sizeof address) != 0) fail("Cannot listen on ");
  }
  if (listen(s, SOMAXCONN) != 0) fail("Cannot listen on ");
  chmod(path.c_str(), 0600);
  return s;
}

// Members start in their declared order and acceptThread_ is declared last, so the accept loop
// starts only once the eventfd, port, settings and factory are set.
TListener::TListener(int listenSocket, TConnectionSettings settings, common::IClock& clock,
                     TCallInterpreter::TFactory factory)
    : listenSocket_(listenSocket),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      port_(platform::BoundPort(listenSocket)),
      settings_(settings),
      clock_(clock),
      factory_(std::move(factory)),
      acceptThread_([this](std::stop_token stop) { AcceptLoop(stop); }) {}

TListener::~TListener() {
  acceptThread_.request_stop();
  const uint64_t one = 1;
  // The eventfd becomes readable, so the untimed poll in AcceptLoop returns and the loop sees the
  // stop.
  [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
  acceptThread_.join();
  close(listenSocket_);
  close(wakeFd_);
  // Connection threads are joined outside connectionsMutex_: each Serve takes that mutex before it
  // ends, so joining under it would deadlock.
  std::list<std::unique_ptr<TConnection>> ending;
  {
    std::scoped_lock lock(connectionsMutex_);
    for (auto& connection : connections_) {
      connection->thread.request_stop();
      // shutdown, not close, wakes the thread from poll or recv while Serve still owns the
      // descriptor and closes it itself.
      if (connection->socket >= 0) shutdown(connection->socket, SHUT_RDWR);
    }
    ending.swap(connections_);
  }
  ending.clear();  // joins every connection thread
}

size_t TListener::ConnectionCount() {
  ReapFinished();
  std::scoped_lock lock(connectionsMutex_);
  return connections_.size();
}

void TListener::CloseConnections() {
  std::scoped_lock lock(connectionsMutex_);
  for (auto& connection : connections_) {
    if (connection->socket >= 0) shutdown(connection->socket, SHUT_RDWR);
  }
}

void TListener::ReapFinished() {
  // Declared before the lock, so the finished threads are joined after the lock is released.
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

void TListener::AcceptLoop(std::stop_token stop) {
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
    // A peer that stops reading makes a blocked send fail after kSendTimeoutSeconds, instead of
    // holding the thread.
    const timeval sendTimeout{kSendTimeoutSeconds, 0};
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    ReapFinished();
    auto connection = std::make_unique<TConnection>();
    connection->socket = client;
    TConnection& ref = *connection;
    // Held until the thread is stored, so CloseConnections and the destructor never see the entry
    // without it; ref stays valid because the list keeps the TConnection in place until it is
    // reaped.
    std::scoped_lock lock(connectionsMutex_);
    connections_.push_back(std::move(connection));
    try {
      ref.thread = std::jthread([this, &ref](std::stop_token stop) { Serve(ref, stop); });
    } catch (const std::system_error& error) {
      // No thread to serve it: refuse this client, keep serving the others.
      common::Log().Error("Connection refused, no thread for it: ", error);
      close(ref.socket);
      connections_.pop_back();
    }
  }
}

void TListener::Serve(TConnection& connection, std::stop_token stop) {
  {
    TCallInterpreter interpreter(factory_);
    std::string buffer;
    // Example with the default settings: poll wakes every 60000 ms, and the connection ends at the
    // first check after more than 6000000 ms of silence, between 100 and 101 minutes.
    int64_t lastActivity = clock_.NowMs();
    try {
      while (!stop.stop_requested()) {
        pollfd p{connection.socket, POLLIN, 0};
        const int ready = poll(&p, 1, settings_.checkIntervalMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) {
          if (clock_.NowMs() - lastActivity > settings_.inactivityMs) break;
          continue;
        }
        char chunk[65536];
        const ssize_t n = recv(connection.socket, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        bool sent = true;
        // Answers every complete block already buffered before polling again; a failed send ends
        // the connection.
        while (sent) {
          const auto block = fiscal::remote::TakeBlock(buffer);
          if (!block) break;
          lastActivity = clock_.NowMs();
          const std::string result = interpreter.Handle(*block);
          // Before the result goes out: a client that has it sees the activity counted.
          lastActivity = clock_.NowMs();
          sent = platform::SendAll(connection.socket, result);
        }
        if (!sent) break;
      }
    } catch (const std::exception& error) {
      // A malformed block: this connection ends, the server goes on.
      common::Log().Error("Remote call connection closed", error);
    }
    shutdown(connection.socket, SHUT_RDWR);
  }  // the connection's objects are freed here, before it counts as finished
  std::scoped_lock lock(connectionsMutex_);
  // Closed under the lock and set to -1, so CloseConnections and the destructor, which test socket
  // under the same lock, never shut down a closed or reused descriptor.
  close(connection.socket);
  connection.socket = -1;
  connection.finished = true;
}

}  // namespace frserver::transport
