/*
 * Creates a pseudo-terminal pair and moves bytes through its master side. The constructor opens
 * and unlocks the master, records the slave path, keeps the slave open in raw mode and makes the
 * master non-blocking. Write, Read and ReadExactly then loop over that descriptor and use poll for
 * their waits.
 */
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error.h"

namespace platform {

TPseudoTerminal::TPseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) ThrowLastError();
  // errno is saved and restored around close, which could overwrite it before ThrowLastError reads
  // it.
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    const int code = errno;
    close(master_);
    errno = code;
    ThrowLastError();
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    close(master_);
    ThrowLastError();
  }
  slavePath_ = name;
  // If the slave cannot be opened, construction still succeeds, just without the keeper or the raw
  // settings.
  slaveKeeper_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveKeeper_ >= 0) {
    // Raw from the start, so nothing the peer sends before it configures the port is mangled.
    termios tio{};
    tcgetattr(slaveKeeper_, &tio);
    cfmakeraw(&tio);
    tcsetattr(slaveKeeper_, TCSANOW, &tio);
  }
  // With O_NONBLOCK, read and write return EAGAIN instead of hanging, so the loops below choose
  // their waits through poll.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TPseudoTerminal::~TPseudoTerminal() {
  if (slaveKeeper_ >= 0) close(slaveKeeper_);
  if (master_ >= 0) close(master_);
}

void TPseudoTerminal::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // On EAGAIN, EINTR or a zero-byte write, this waits up to 100 ms for room and tries again.
    // There is no deadline: it returns only after every byte is written, or raises.
    if (n < 0 && errno != EAGAIN && errno != EINTR) ThrowLastError();
    pollfd p{master_, POLLOUT, 0};
    poll(&p, 1, 100);
  }
}

std::string TPseudoTerminal::Read(size_t max, int timeoutMs) {
  std::string out(max, '\0');
  for (;;) {
    const ssize_t n = read(master_, out.data(), max);
    if (n > 0) {
      out.resize(static_cast<size_t>(n));
      return out;
    }
    // EIO: no program has the slave open just now; that is silence, not an error.
    if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) ThrowLastError();
    // A timeout of zero or less means a single read that does not wait.
    if (timeoutMs <= 0) return {};
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    // A timeout, a poll failure or readiness other than POLLIN (such as a hang-up) all end the
    // call with an empty result.
    if (ready <= 0 || !(p.revents & POLLIN)) return {};
    timeoutMs = 0;  // one more read of what is there
  }
}

std::string TPseudoTerminal::ReadExactly(size_t count, int timeoutMs) {
  std::string out;
  while (out.size() < count) {
    // Each part waits up to timeoutMs afresh, so the whole call may take several timeouts. For
    // example, count 10 with 4 bytes already read asks for the remaining 6.
    const std::string part = Read(count - out.size(), timeoutMs);
    if (part.empty()) break;
    out += part;
  }
  return out;
}

}  // namespace platform
