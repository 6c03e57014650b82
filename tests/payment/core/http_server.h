#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// An HTTP server on a free loopback port that answers every request with one status and body,
// and records the request lines; stopped with the object.
class THttpServer {
 public:
  THttpServer(int status, std::string body);
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  // "127.0.0.1:PORT"
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Requests() const;

 private:
  void Serve(std::stop_token stop);

  int listener_ = -1;
  int port_ = 0;
  int status_;
  std::string body_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::jthread thread_;
};

}  // namespace testing_support
