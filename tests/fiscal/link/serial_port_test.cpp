/*
 * Exercises TSerialPort on a pseudo-terminal: the port opens the slave side by path while the test
 * plays the printer on the master side. It covers lazy opening, baud rates and the byte time they
 * imply, timeouts and short reads, interruption by a stop token, exclusive opening, recovery when
 * the device path points at a new line, and the COM-name listing built from a platform::TPortMap.
 * Failures surface as ESerialPortError, and a log capture counts the [ERROR] lines each one
 * leaves.
 */
#include "fiscal/link/serial_port.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <thread>

#include "fiscal/link/device_ports.h"
#include "platform/port_map.h"
#include "platform/pseudo_terminal.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using fiscal::link::ESerialPortError;
using fiscal::link::TSerialPort;

constexpr int kPort = 42;

class SerialPortTest : public ::testing::Test {
 protected:
  // The speed is read back from the pseudo-terminal, so it shows what was applied to the line, not
  // what the object stored.
  speed_t LineSpeed() const {
    termios tio{};
    tcgetattr(pty_.MasterFd(), &tio);
    return cfgetospeed(&tio);
  }
  platform::TPseudoTerminal pty_;
};

TEST_F(SerialPortTest, NameAndOpenOnFirstUse) {
  TSerialPort port(kPort, pty_.SlavePath());
  // The name is "COM" plus the port number, whatever the device path is.
  EXPECT_EQ(port.PortName(), "COM42");
  EXPECT_FALSE(port.IsOpen());
  port.SetTimeout(20);
  port.SetTimeouts(20);  // goes through the handle, so it opens the port
  EXPECT_TRUE(port.IsOpen());
  port.Close();
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPortTest, BaudRateStoredWhileClosedAppliedWhenOpen) {
  TSerialPort port(kPort, pty_.SlavePath());
  // A rate set while closed is only stored; Open applies it, and later changes reach the open line
  // at once.
  port.SetBaudRate(19200);
  EXPECT_FALSE(port.IsOpen());
  port.Open();
  EXPECT_EQ(LineSpeed(), B19200);
  port.SetBaudRate(115200);
  EXPECT_EQ(LineSpeed(), B115200);
}

TEST_F(SerialPortTest, RateTheLineCannotRunIsOneErrorAndChangesNothing) {
  testing_support::TLogCapture capture;
  TSerialPort port(kPort, pty_.SlavePath());
  port.SetBaudRate(9600);
  port.Open();
  try {
    // 14400 has no termios speed constant, so the call throws with the rate in its message; the
    // line keeps 9600, the port stays open and exactly one [ERROR] line is logged.
    port.SetBaudRate(14400);
    FAIL() << "14400 baud is no termios rate";
  } catch (const ESerialPortError& e) {
    EXPECT_NE(std::string(e.what()).find("14400"), std::string::npos) << e.what();
  }
  const auto lines = capture.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("[ERROR]", 0) == 0; }),
            1);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(LineSpeed(), B9600);
  EXPECT_EQ(port.LineTimeMs(1), 2);  // still 9600
}

TEST_F(SerialPortTest, LineTimeFollowsTheRateRoundedUp) {
  TSerialPort port(kPort, pty_.SlavePath());
  // LineTimeMs(n) is n bytes at 10 bits each over the rate, rounded up to whole milliseconds: 49 ×
  // 10 × 1000 / 1200 = 408.3 gives 409, 10000 / 9600 = 1.04 gives 2, 2560000 / 9600 = 266.7 gives
  // 267. With no rate set it returns 0.
  EXPECT_EQ(port.LineTimeMs(49), 0);  // no rate yet
  port.SetBaudRate(1200);
  EXPECT_EQ(port.LineTimeMs(49), 409);  // 408.3 ms
  port.SetBaudRate(9600);
  EXPECT_EQ(port.LineTimeMs(1), 2);  // 1.04 ms
  EXPECT_EQ(port.LineTimeMs(256), 267);
}

TEST_F(SerialPortTest, OneMissingByteIsNoErrorAShortBlockIs) {
  testing_support::TLogCapture capture;
  TSerialPort port(kPort, pty_.SlavePath());
  port.SetBaudRate(9600);
  port.SetTimeout(30);
  port.SetTimeouts(30);
  char byte = 0;
  // A single byte that does not arrive within the timeout only makes ReadByte return false.
  EXPECT_FALSE(port.ReadByte(byte));

  pty_.Write("ab");
  try {
    // Two bytes arrive where five are wanted, so ReadBlock throws and logs the read error.
    port.ReadBlock(5);
    FAIL() << "a short block must fail";
  } catch (const ESerialPortError& e) {
    EXPECT_STREQ(e.what(), "Device not connected");
  }
  const auto lines = capture.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[ERROR] Read error. Device not connected"),
            lines.end());
  // A zero-length block asks for nothing and so cannot fall short.
  EXPECT_EQ(port.ReadBlock(0), "");
}

TEST_F(SerialPortTest, BytesPassBothWays) {
  TSerialPort port(kPort, pty_.SlavePath());
  port.SetBaudRate(9600);
  port.SetTimeout(50);
  port.SetTimeouts(200);
  // Zero and 0xFF bytes must pass unchanged in both directions.
  port.Write(std::string("\x05\x00\xFF", 3));
  EXPECT_EQ(pty_.ReadExactly(3, 500), std::string("\x05\x00\xFF", 3));
  pty_.Write(std::string("\x02\x00\x00", 3));
  EXPECT_EQ(port.ReadBlock(3), std::string("\x02\x00\x00", 3));
}

TEST_F(SerialPortTest, StopRequestEndsAWaitWithoutRetries) {
  testing_support::TLogCapture capture;
  std::stop_source stop;
  TSerialPort port(kPort, pty_.SlavePath(), stop.get_token());
  port.SetBaudRate(9600);
  port.SetTimeout(10000);
  port.SetTimeouts(10000);
  // The 10-second timeouts would hold the read far longer than the 50 ms before the stop request,
  // so the throw shows the wait was cut short, and the log shows no retry after it.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
  });
  try {
    port.ReadBlock(5);
    FAIL() << "the read should have been interrupted";
  } catch (const ESerialPortError& e) {
    EXPECT_STREQ(e.what(), "Interrupted by a stop request");
  }
  const auto lines = capture.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[ERROR] Interrupted by a stop request"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[ERROR] ReadFile function failed."), 0);
  // Every later wait ends at once as well.
  char byte = 0;
  // The source stays stopped, so the next read throws at once too.
  EXPECT_THROW(port.ReadByte(byte), ESerialPortError);
}

TEST_F(SerialPortTest, SecondOpenOfAnOpenPortIsRefused) {
  TSerialPort first(kPort, pty_.SlavePath());
  first.Open();
  TSerialPort second(kPort, pty_.SlavePath());
  // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception
  // type.
  EXPECT_THROW(
      {
        try {
          second.Open();
        } catch (const ESerialPortError& e) {
          EXPECT_STREQ(e.what(), "Cannot open port");
          throw;
        }
      },
      ESerialPortError);
  // Once the first port closes, the second can open the same line.
  first.Close();
  EXPECT_NO_THROW(second.Open());
}

TEST(SerialPortFailures, MissingDeviceAndNonTerminal) {
  testing_support::TTempDir dir;
  TSerialPort missing(43, (dir.Path() / "none").string());
  // A path with no device behind it fails at Open.
  EXPECT_THROW(missing.Open(), ESerialPortError);

  const auto file = dir.Path() / "file";
  std::ofstream(file) << "x";
  TSerialPort notATty(44, file.string());
  try {
    notATty.Open();
    FAIL();
  } catch (const ESerialPortError& e) {
    // A regular file is not a terminal, so Open refuses it and leaves the port closed.
    EXPECT_STREQ(e.what(), "Port is PST_UNSPECIFIED. Only RS232 ports supported");
  }
  EXPECT_FALSE(notATty.IsOpen());
}

TEST(SerialPortFailures, VanishedLineIsTriedFiveTimesLoggedAndFoundAgain) {
  testing_support::TLogCapture capture;
  // The port's path is a link to whichever line the printer is on just now.
  const auto link = capture.Dir().Path() / "printer";
  auto pty = std::make_unique<platform::TPseudoTerminal>();
  std::filesystem::create_symlink(pty->SlavePath(), link);
  TSerialPort port(45, link.string());
  port.SetTimeout(20);
  port.Open();
  pty.reset();  // the printer's end goes away
  // Write tries five times, logging each failure, then closes the port and throws.
  EXPECT_THROW(port.Write("x"), ESerialPortError);
  const auto lines = capture.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[ERROR] WriteFile function failed."), 5);
  EXPECT_FALSE(port.IsOpen());

  // The printer comes back on a new line under the same name.
  platform::TPseudoTerminal back;
  std::filesystem::remove(link);
  std::filesystem::create_symlink(back.SlavePath(), link);
  // The closed port opens the path again on the next write, following the link to the new line.
  port.Write("y");
  EXPECT_EQ(back.ReadExactly(1, 500), "y");
}

TEST(DevicePorts, MappedPortsAreListedByNumber) {
  platform::TPseudoTerminal a, b, c;
  platform::TPortMap map;
  map.SetDevice(10, a.SlavePath());
  map.SetDevice(2, b.SlavePath());
  map.SetDevice(1, c.SlavePath());
  map.SetDevice(7, "/nonexistent/tty");
  // Names lists only mapped ports whose device exists, sorted by number, so COM2 comes before
  // COM10 although it sorts after it as text, and COM7 is left out.
  const auto names = fiscal::link::TDevicePorts::Names(map);
  auto position = [&](const std::string& n) { return std::find(names.begin(), names.end(), n); };
  ASSERT_NE(position("COM10"), names.end());
  EXPECT_LT(position("COM1"), position("COM2"));
  EXPECT_LT(position("COM2"), position("COM10"));
  EXPECT_EQ(position("COM7"), names.end());
  // Text joins the names, each ended by CRLF.
  EXPECT_TRUE(fiscal::link::TDevicePorts::Text(map).find("COM2\r\nCOM10\r\n") != std::string::npos);
}

TEST(DevicePorts, ComNumbers) {
  EXPECT_EQ(platform::ParseComNumber("COM7"), 7);
  EXPECT_EQ(platform::ParseComNumber("COM10"), 10);
  // Anything after "COM" that is not a number, or nothing at all, gives -1.
  EXPECT_EQ(platform::ParseComNumber("COMX"), -1);
  EXPECT_EQ(platform::ParseComNumber("COM"), -1);
}

}  // namespace
