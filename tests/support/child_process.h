#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct TRunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program (args[0] is its path) to its end and collects what it wrote.
TRunResult RunProgram(const std::vector<std::string>& args);

// A program running beside the test with its standard output on a pipe. The destructor stops it
// with SIGTERM if it still runs, and with SIGKILL if that has not ended it within 5 seconds.
class TChildProcess {
 public:
  explicit TChildProcess(const std::vector<std::string>& args);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Its output up to and including the first line that contains text; empty when that line did
  // not come in time.
  std::string ReadUntil(const std::string& text, int timeoutMs = 5000);
  // The next line without its line feed, or what came before the time ran out.
  std::string ReadLine(int timeoutMs = 5000);
  // Everything up to the end of its output.
  std::string ReadAll(int timeoutMs = 5000);
  void Signal(int signal);
  // Waits for the end; the exit code, or -1 when it did not exit normally.
  int Wait();
  // As Wait, but nothing when the program still runs after timeoutMs.
  std::optional<int> WaitFor(int timeoutMs);

 private:
  // Reads more output into buffer_; false at the end or when the time ran out.
  bool ReadMore(int timeoutMs);

  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

}  // namespace testing_support
