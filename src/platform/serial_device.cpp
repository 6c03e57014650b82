#include "platform/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "platform/system_error.h"

namespace platform {

namespace {

using TSteady = std::chrono::steady_clock;

std::chrono::microseconds Remaining(TSteady::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::microseconds>(deadline - TSteady::now());
  return left.count() > 0 ? left : std::chrono::microseconds(0);
}

// B0 for a rate the line cannot run.
speed_t SpeedCode(int baudRate) {
  switch (baudRate) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return B0;
  }
}

// While the driver still holds bytes to send, look again after a pause that starts short (an
// acknowledgement leaves within a byte time, and the peer of a pseudo-terminal reads it at once)
// and doubles up to the longest step; give up after a frame's time at 1200 baud, with room.
constexpr std::chrono::microseconds kDrainFirstStep{100};
constexpr std::chrono::microseconds kDrainLongestStep{10000};
constexpr std::chrono::microseconds kDrainCeiling{5000000};

}  // namespace

TSerialDevice::TSerialDevice(const std::string& path, std::stop_token stop) : path_(path) {
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) ThrowLastError();
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    close(fd_);
    fd_ = -1;
    errno = code == EWOULDBLOCK ? EBUSY : code;
    ThrowLastError();
  }
  terminal_ = isatty(fd_) == 1;
  struct stat info {};
  // Unix98 pseudo-terminal slaves have the majors 136 to 143.
  pseudoTerminal_ = terminal_ && fstat(fd_, &info) == 0 && major(info.st_rdev) >= 136 &&
                    major(info.st_rdev) <= 143;
  if (terminal_) ioctl(fd_, TIOCEXCL);
  if (stop.stop_possible()) {
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
      const int code = errno;
      close(fd_);
      errno = code;
      ThrowLastError();
    }
    onStop_.emplace(std::move(stop), [fd = stopFd_] {
      const uint64_t one = 1;
      // Only fails when the counter is full, and then it is readable already.
      [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    });
  }
}

TSerialDevice::~TSerialDevice() {
  // No stop may signal a closed descriptor.
  onStop_.reset();
  if (stopFd_ >= 0) close(stopFd_);
  if (fd_ < 0) return;
  // A pseudo-terminal outlives us; leave it open to the next program.
  if (terminal_) ioctl(fd_, TIOCNXCL);
  close(fd_);
}

bool TSerialDevice::WaitReady(short events, std::chrono::microseconds timeout) {
  // With no events asked for only the stop request is watched: a pause.
  pollfd fds[2] = {};
  nfds_t count = 0;
  if (events != 0) fds[count++] = {fd_, events, 0};
  const pollfd* stopEntry = nullptr;
  if (stopFd_ >= 0) {
    fds[count] = {stopFd_, POLLIN, 0};
    stopEntry = &fds[count++];
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec wait{static_cast<time_t>(seconds.count()),
                      static_cast<long>((timeout - seconds).count() * 1000)};
  for (;;) {
    const int n = ppoll(fds, count, &wait, nullptr);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowLastError();
    if (stopEntry != nullptr && (stopEntry->revents & POLLIN)) throw EStopRequested();
    // Only asked after a read or write found nothing to do: a line that hung up (a USB adapter
    // pulled out) would report itself ready for ever and never deliver a byte.
    if (events != 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      errno = EIO;
      ThrowLastError();
    }
    return n > 0;
  }
}

bool TSerialDevice::SupportsBaudRate(int baudRate) { return SpeedCode(baudRate) != B0; }

void TSerialDevice::Configure(int baudRate) {
  if (baudRate != 0 && !SupportsBaudRate(baudRate)) {
    throw std::invalid_argument("Unsupported baud rate " + std::to_string(baudRate));
  }
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) ThrowLastError();
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (baudRate != 0) {  // 0: no rate chosen yet, the line keeps its own
    const speed_t speed = SpeedCode(baudRate);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
  }
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) ThrowLastError();
}

bool TSerialDevice::SetModemLines(bool dtr, bool rts) {
  int set = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int clear = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (set && ioctl(fd_, TIOCMBIS, &set) != 0) return false;
  if (clear && ioctl(fd_, TIOCMBIC, &clear) != 0) return false;
  return true;
}

size_t TSerialDevice::Write(const char* data, size_t size, int deadlineMs) {
  const auto deadline = TSteady::now() + std::chrono::milliseconds(deadlineMs);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd_, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) ThrowLastError();
    if (!WaitReady(POLLOUT, Remaining(deadline))) break;
  }
  return done;
}

size_t TSerialDevice::Read(char* data, size_t size, int intervalMs, int totalMs) {
  const auto deadline = TSteady::now() + std::chrono::milliseconds(totalMs);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd_, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) ThrowLastError();
    auto wait = Remaining(deadline);
    const std::chrono::microseconds interval = std::chrono::milliseconds(intervalMs);
    if (done > 0 && intervalMs > 0 && interval < wait) wait = interval;
    if (wait.count() == 0 || !WaitReady(POLLIN, wait)) break;
  }
  return done;
}

void TSerialDevice::Purge() {
  // What a pseudo-terminal has "sent" may still wait in the peer's input; dropping it would lose
  // bytes that a real line would have delivered.
  tcflush(fd_, pseudoTerminal_ ? TCIFLUSH : TCIOFLUSH);
}

void TSerialDevice::Drain() {
  // A pseudo-terminal has no transmitter: what was written is with the peer already.
  if (pseudoTerminal_) return;
  // Watched in steps rather than left to tcdrain, so that a stop request ends the wait. Once
  // the driver's queue is empty only the UART's own few bytes are left for tcdrain.
  int queued = 0;
  std::chrono::microseconds step = kDrainFirstStep;
  for (std::chrono::microseconds waited{0};
       waited < kDrainCeiling && ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0; waited += step) {
    step = std::min(step * 2, kDrainLongestStep);
    WaitReady(0, step);
  }
  if (queued == 0) tcdrain(fd_);
}

}  // namespace platform
