/*
 * Runs a loopback HTTP responder on its own thread. The constructor binds a free port, records it,
 * and starts Serve. Serve accepts one connection at a time, keeps the request line under the
 * mutex, answers with the fixed status and body, then closes the connection. Requests reads that
 * list under the same mutex. The destructor stops and joins the thread before closing the
 * listener, so Serve never polls a closed descriptor.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

THttpServer::THttpServer(int status, std::string body) : status_(status), body_(std::move(body)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // sin_port stays 0 from the zero initialiser, so bind picks a free port, which getsockname then
  // reports.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("HTTP test server: no listening socket");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

THttpServer::~THttpServer() {
  thread_.request_stop();
  thread_.join();
  ::close(listener_);
}

std::vector<std::string> THttpServer::Requests() const {
  std::scoped_lock lock(mutex_);
  return requests_;
}

void THttpServer::Serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd waiting{listener_, POLLIN, 0};
    // The 50 ms timeout limits how long a stop request waits to be noticed.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::string request;
    char buffer[1024];
    // Reads until the blank line that ends the headers, giving up after 2 s of silence or when the
    // peer closes.
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd reading{client, POLLIN, 0};
      if (::poll(&reading, 1, 2000) <= 0) break;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    {
      std::scoped_lock lock(mutex_);
      requests_.push_back(request.substr(0, request.find("\r\n")));
    }
    // MSG_NOSIGNAL keeps a client that has already hung up from raising SIGPIPE in the test
    // process.
    const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                              " Status\r\nContent-Length: " + std::to_string(body_.size()) +
                              "\r\nConnection: close\r\n\r\n" + body_;
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(client);
  }
}

}  // namespace testing_support
