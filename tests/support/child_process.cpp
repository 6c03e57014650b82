/*
 * Starts programs for tests with their output on pipes. It either runs one to its end to collect
 * standard output, standard error and exit code, or keeps one running while the test reads its
 * standard output. TChildProcess keeps unread output in buffer_, so each read call continues where
 * the last one stopped. pid_ becomes -1 once the child is reaped, which leaves the destructor
 * nothing to stop.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

// Starts the program with its standard output (and error, when err is given) on pipes.
pid_t Spawn(const std::vector<std::string>& args, int& out, int* err) {
  int outPipe[2];
  int errPipe[2] = {-1, -1};
  // O_CLOEXEC closes the original pipe ends in the child at exec, while the dup2 copies on
  // descriptors 1 and 2 stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || (err && pipe2(errPipe, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(outPipe[1], STDOUT_FILENO);
    if (err) dup2(errPipe[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails, so a wrong path shows up as exit code 127.
    _exit(127);
  }
  // The parent must close its copy of the write end, or read would never see end of file after the
  // child exits.
  close(outPipe[1]);
  out = outPipe[0];
  if (err) {
    close(errPipe[1]);
    *err = errPipe[0];
  }
  return pid;
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

TRunResult RunProgram(const std::vector<std::string>& args) {
  int out = -1;
  int err = -1;
  const pid_t pid = Spawn(args, out, &err);
  TRunResult result;
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* targets[2] = {&result.out, &result.err};
  int open = 2;
  // Whichever pipe is ready gets read, so a child that fills one pipe does not stall while the
  // other is waited on. A pipe leaves the set at end of file or on a read error, and a failing
  // poll ends the loop early.
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        targets[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = ExitCode(status);
  return result;
}

TChildProcess::TChildProcess(const std::vector<std::string>& args) {
  pid_ = Spawn(args, out_, nullptr);
}

TChildProcess::~TChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // An optional tests true whenever it holds a value, so a reaped child with exit code 0 also
    // counts as ended; only a timeout leads on to SIGKILL.
    if (!WaitFor(5000)) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  close(out_);
}

bool TChildProcess::ReadMore(int timeoutMs) {
  pollfd fd{out_, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return false;
  char chunk[1024];
  const ssize_t n = read(out_, chunk, sizeof chunk);
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<size_t>(n));
  return true;
}

std::string TChildProcess::ReadUntil(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A match counts only once a line feed follows it. With buffer_ "a\nTCP port 5\nrest" and text
    // "TCP port", the call returns "a\nTCP port 5\n" and keeps "rest". On timeout buffer_ is left
    // as it is.
    if (const auto at = buffer_.find(text); at != std::string::npos) {
      const auto lineEnd = buffer_.find('\n', at);
      if (lineEnd != std::string::npos) {
        std::string got = buffer_.substr(0, lineEnd + 1);
        buffer_.erase(0, lineEnd + 1);
        return got;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadMore(static_cast<int>(left.count()))) return {};
  }
}

std::string TChildProcess::ReadLine(int timeoutMs) {
  // timeoutMs applies to each wait for more output, not to the whole line. Without a line feed the
  // whole buffer is returned and cleared.
  while (buffer_.find('\n') == std::string::npos && ReadMore(timeoutMs)) {
  }
  const auto end = buffer_.find('\n');
  std::string line = buffer_.substr(0, end);
  buffer_.erase(0, end == std::string::npos ? std::string::npos : end + 1);
  return line;
}

std::string TChildProcess::ReadAll(int timeoutMs) {
  while (ReadMore(timeoutMs)) {
  }
  std::string all;
  all.swap(buffer_);
  return all;
}

void TChildProcess::Signal(int signal) { kill(pid_, signal); }

std::optional<int> TChildProcess::WaitFor(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return ExitCode(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int TChildProcess::Wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return ExitCode(status);
}

}  // namespace testing_support
