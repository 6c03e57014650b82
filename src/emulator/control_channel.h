#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace emulator {

// A Unix stream socket that takes text commands, one a line, and answers each with one line.
// Clients are served one after the other on a thread of its own.
class TControlChannel {
 public:
  using THandler = std::function<std::string(std::string_view line)>;

  // Creates the socket at path (an old socket file there is replaced); raises
  // platform::ESystemError.
  TControlChannel(const std::string& path, THandler handler);
  // Stops serving and removes the socket file.
  ~TControlChannel();
  TControlChannel(const TControlChannel&) = delete;
  TControlChannel& operator=(const TControlChannel&) = delete;

  const std::string& Path() const { return path_; }

 private:
  void Serve(std::stop_token stop);
  void ServeClient(int client, std::stop_token stop);

  std::string path_;
  THandler handler_;
  int listener_ = -1;
  std::jthread thread_;
};

// Sends one command to the channel at path and returns the reply line; raises
// platform::ESystemError when the channel cannot be reached.
std::string SendControlCommand(const std::string& path, const std::string& command);

}  // namespace emulator
