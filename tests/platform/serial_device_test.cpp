// Waits of the serial device end on a stop request, from another thread or made before.
#include "platform/serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "platform/pseudo_terminal.h"
#include "platform/system_error.h"

namespace {

constexpr int kLongMs = 10000;

TEST(SerialDeviceStop, ReadWaitEndsOnAStopFromAnotherThread) {
  platform::TPseudoTerminal pty;
  std::stop_source stop;
  platform::TSerialDevice device(pty.SlavePath(), stop.get_token());
  device.Configure(9600);
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
  });
  char byte = 0;
  EXPECT_THROW(device.Read(&byte, 1, 0, kLongMs), platform::EStopRequested);
}

TEST(SerialDeviceStop, WaitsAfterTheStopEndAtOnceButWaitingBytesAreRead) {
  platform::TPseudoTerminal pty;
  std::stop_source stop;
  platform::TSerialDevice device(pty.SlavePath(), stop.get_token());
  device.Configure(9600);
  stop.request_stop();
  pty.Write("a");
  char byte = 0;
  EXPECT_EQ(device.Read(&byte, 1, 0, kLongMs), 1u);
  EXPECT_THROW(device.Read(&byte, 1, 0, kLongMs), platform::EStopRequested);
  // Nobody reads the other end: the line fills up and the write would wait.
  const std::string lots(1 << 20, 'x');
  EXPECT_THROW(device.Write(lots.data(), lots.size(), kLongMs), platform::EStopRequested);
}

TEST(SerialDeviceStop, WithoutAStopTokenAWaitEndsAtItsDeadline) {
  platform::TPseudoTerminal pty;
  platform::TSerialDevice device(pty.SlavePath());
  device.Configure(9600);
  char byte = 0;
  EXPECT_EQ(device.Read(&byte, 1, 0, 20), 0u);
}

}  // namespace

// A USB adapter pulled out hangs its tty up: reads then find nothing for ever, and the line
// reports itself ready at once. The wait must end with an error, not spin to its deadline.
TEST(SerialDeviceHangUp, AHungUpLineIsAnErrorNotAnEmptyRead) {
  platform::TPseudoTerminal pty;
  platform::TSerialDevice device(pty.SlavePath());
  device.Configure(9600);
  const int other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  const int hungUp = ioctl(other, TIOCVHANGUP);
  close(other);
  if (hungUp != 0) GTEST_SKIP() << "hanging up a terminal needs CAP_SYS_ADMIN";
  char byte = 0;
  EXPECT_THROW(device.Read(&byte, 1, 0, kLongMs), platform::ESystemError);
}
