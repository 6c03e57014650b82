#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace tools_testing {

struct TRunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program to its end and collects what it wrote.
TRunResult RunProgram(const std::vector<std::string>& args);

// A program running beside the test; stopped with SIGTERM at the end.
class TChildProcess {
 public:
  explicit TChildProcess(const std::vector<std::string>& args);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  // Its standard output up to the first line that contains text; empty when it never came.
  std::string ReadUntil(const std::string& text, int timeoutMs);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace tools_testing
