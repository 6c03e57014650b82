#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "printserver/net/sessions.h"

namespace printserver::net {

// What to do after a request line: the bytes to send back (may be empty) and whether to end
// the connection instead.
struct TLineResult {
  std::string reply;
  bool close = false;
};

// A TCP server of text lines: one thread per connection reads lines (LF-terminated, CR dropped,
// at most kMaxLineLength characters) and writes the handler's replies.
class TTcpListener {
 public:
  static constexpr size_t kMaxLineLength = 16384;

  struct THandlers {
    std::function<void(TConnectionId)> onConnect;
    std::function<TLineResult(TConnectionId, const std::string&)> onLine;
    std::function<void(TConnectionId)> onDisconnect;
  };

  explicit TTcpListener(THandlers handlers);
  ~TTcpListener();
  TTcpListener(const TTcpListener&) = delete;
  TTcpListener& operator=(const TTcpListener&) = delete;

  // Listens on every local address; port 0 picks a free one. Raises std::runtime_error.
  void Start(int port);
  // Closes the listener and ends every connection; returns when their threads have finished.
  void Stop();
  bool IsActive() const { return listenSocket_ >= 0; }
  // The port actually listened on.
  int Port() const { return port_; }

 private:
  struct TConnection {
    TConnectionId id = 0;
    int socket = -1;
    std::atomic<bool> finished{false};
    std::jthread thread;
  };

  void AcceptLoop(std::stop_token stop);
  // Serves an accepted client on a thread of its own; what failed, or empty.
  std::string StartConnection(int client);
  void Serve(TConnection& connection);
  void ReapFinished();

  THandlers handlers_;
  int listenSocket_ = -1;
  int wakeFd_ = -1;
  int port_ = 0;
  std::atomic<TConnectionId> nextConnectionId_{1};
  std::mutex connectionsMutex_;
  std::list<std::unique_ptr<TConnection>> connections_;
  std::jthread acceptThread_;
};

}  // namespace printserver::net
