/*
 * A serial device opened on a pseudo-terminal's slave end must carry all 256 byte values unchanged
 * in both directions, and a read with nothing waiting returns no bytes once its wait ends.
 */
#include "platform/pseudo_terminal.h"

#include <gtest/gtest.h>

#include "platform/serial_device.h"

namespace {

TEST(PseudoTerminal, RawBytesCrossBothWaysAndReadTimesOut) {
  platform::TPseudoTerminal pty;
  platform::TSerialDevice device(pty.SlavePath());
  ASSERT_TRUE(device.IsTerminal());
  device.Configure(9600);
  // A pseudo-terminal has no modem lines.
  EXPECT_FALSE(device.SetModemLines(false, false));
  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
  }();
  EXPECT_EQ(device.Write(all.data(), all.size(), 1000), all.size());
  EXPECT_EQ(pty.ReadExactly(all.size(), 500), all);
  pty.Write(all);
  std::string back(all.size(), '\0');
  EXPECT_EQ(device.Read(back.data(), back.size(), 100, 1000), all.size());
  EXPECT_EQ(back, all);
  char byte;
  // Nothing is pending now: the device read returns 0 and the master's read returns an empty
  // string, with no error.
  EXPECT_EQ(device.Read(&byte, 1, 10, 30), 0u);
  EXPECT_EQ(pty.Read(10, 20), "");
}

}  // namespace
