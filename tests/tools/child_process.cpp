/*
 * Starts programs for tests with their standard output on a pipe, plus standard error for
 * RunProgram. RunProgram drains both pipes with poll until each closes and then reaps the child.
 * TChildProcess keeps one program running and reads its output on demand. On destruction it sends
 * SIGTERM and waits with no time limit for the program to end.
 */
#include "child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tools_testing {

namespace {

// Starts the program with its standard output (and error, when err is given) on pipes.
pid_t Spawn(const std::vector<std::string>& args, int& out, int* err) {
  int outPipe[2];
  int errPipe[2] = {-1, -1};
  if (pipe(outPipe) != 0 || (err && pipe(errPipe) != 0)) throw std::runtime_error("pipe");
  const pid_t pid = fork();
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
  // Closing the parent's write end lets read report end of file once the child exits.
  close(outPipe[1]);
  out = outPipe[0];
  if (err) {
    close(errPipe[1]);
    *err = errPipe[0];
  }
  return pid;
}

}  // namespace

TRunResult RunProgram(const std::vector<std::string>& args) {
  int out = -1;
  int err = -1;
  const pid_t pid = Spawn(args, out, &err);
  TRunResult result;
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* targets[2] = {&result.out, &result.err};
  int open = 2;
  // Reading whichever pipe is ready keeps the child from stalling on a full pipe that is not being
  // read.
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
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TChildProcess::TChildProcess(const std::vector<std::string>& args) {
  pid_ = Spawn(args, out_, nullptr);
}

TChildProcess::~TChildProcess() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  close(out_);
}

std::string TChildProcess::ReadUntil(const std::string& text, int timeoutMs) {
  // Nothing is kept between calls, and the result holds every byte read in this call, which can
  // run past the matching line. text is searched in the joined bytes, so a match split across two
  // reads is still found.
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{out_, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
    char buffer[1024];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return {};
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace tools_testing
