/*
 * Tests TPorts, the shared list of ports, through TPortLink handles that refer to a port by its
 * number. The first handle for a number adds the port and the last one gone removes it and closes
 * its device. Timers run on an executor driven by a manual clock. Every change the list reports is
 * recorded in order under a mutex, and each test compares that sequence as a whole. Cases check
 * sharing, device and rate handling between clients, and lock ownership including the
 * administrative unlock.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "common/clock.h"
#include "emulator/frsim.h"
#include "fiscal/protocol/printer_frame.h"
#include "frserver/core/executor.h"
#include "frserver/core/ports.h"
#include "frserver/core/timers.h"
#include "platform/port_map.h"
#include "platform/serial_device.h"

namespace {

using fiscal::protocol::TPrinterFrame;
using frserver::core::EPortChange;
using frserver::core::TPortLink;
using frserver::core::TPorts;
using frserver::core::TPortsLink;

constexpr int kCom = 3;

// A port list with its timers on a main executor, and the changes it reported, in order.
class PortsTest : public ::testing::Test {
 protected:
  PortsTest() {
    portMap_.SetDevice(kCom, printer_.Path());
    // The callback and Changes() share mutex_, so Changes() always copies a consistent list.
    ports_->SetOnChange([this](int32_t portId, EPortChange kind) {
      std::scoped_lock lock(mutex_);
      changes_.emplace_back(portId, kind);
    });
  }
  std::vector<std::pair<int32_t, EPortChange>> Changes() {
    std::scoped_lock lock(mutex_);
    return changes_;
  }

  emulator::TFrsim printer_{[] {
    emulator::TFrsimOptions options;
    options.lineTimeMs = 0;
    return options;
  }()};
  common::TManualClock clock_;
  frserver::core::TExecutor executor_{clock_};
  frserver::core::TTimers timers_{executor_};
  frserver::core::TSettingsHolder settings_;
  platform::TPortMap portMap_;
  // The environment gives the port list its timers, settings and port map; the last member is left
  // empty.
  TPortsLink link_{
      std::make_shared<TPorts>(frserver::core::TPortEnvironment{timers_, settings_, portMap_, {}})};
  TPorts* ports_ = &link_.Ports();
  std::mutex mutex_;
  std::vector<std::pair<int32_t, EPortChange>> changes_;
};

TEST_F(PortsTest, HoldersOfOneNumberShareOnePortThatGoesWithTheLastHolder) {
  int32_t portId = 0;
  {
    TPortLink first(link_, kCom);
    {
      TPortLink second(link_, kCom);
      EXPECT_EQ(&first.Port(), &second.Port());
      portId = first.Port().PortId();
      // OpenFirst takes client, baud rate and byte time-out. The first client's 115200 and 100
      // stay in force.
      first.Port().OpenFirst(1, 115200, 100);
      // The device is open: a later client's rate is not taken.
      second.Port().OpenFirst(2, 4800, 20);
      EXPECT_EQ(second.Port().BaudRate(), 115200);
      EXPECT_EQ(second.Port().ByteTimeout(), 100u);
      // Every exchange reopens the device, so one client's close does not stop the other.
      second.Port().CloseFor(2);
      const auto result = first.Port().SendFor(
          1, 1000, TPrinterFrame::Encode(std::string("\x10\x1E\x00\x00\x00", 5)));
      EXPECT_EQ(result.code, 0);
      // STX, the length, then command 10h and error code 0.
      EXPECT_EQ(result.answer.substr(2, 2), std::string("\x10\x00", 2));
    }
    // The count and the lookup are read while holding the list's lock.
    auto lock = ports_->EnterLock();
    EXPECT_EQ(ports_->Count(), 1u);
    // With the second handle gone the port is still listed and its device open, because the first
    // still holds it.
    EXPECT_TRUE(ports_->FindById(portId)->DeviceOpen());
  }
  {
    auto lock = ports_->EnterLock();
    EXPECT_EQ(ports_->Count(), 0u);
  }
  // The device was closed with the port: another program can take it now.
  platform::TSerialDevice device(printer_.Path());
  // Two handles for one number still produce exactly one add and one remove.
  EXPECT_EQ(Changes(), (std::vector<std::pair<int32_t, EPortChange>>{
                           {portId, EPortChange::kAdded}, {portId, EPortChange::kRemoved}}));
}

TEST_F(PortsTest, TheLockBelongsToOneClientAndAnAdministrativeUnlockFreesIt) {
  TPortLink link(link_, kCom);
  auto& port = link.Port();
  // Lock takes client, process id, application and computer name; only the holder may unlock.
  ASSERT_TRUE(port.Lock(1, 1234, "app.exe", "WS01"));
  EXPECT_FALSE(port.Lock(2, 99, "other.exe", "WS02"));
  EXPECT_FALSE(port.Unlock(2));
  auto state = port.LockState();
  EXPECT_TRUE(state.locked);
  EXPECT_EQ(state.owner, 1);
  EXPECT_EQ(state.computerName, "WS01");
  // Locking again refreshes the owner's data.
  ASSERT_TRUE(port.Lock(1, 1235, "app2.exe", "WS01"));
  EXPECT_EQ(port.LockState().processId, 1235u);

  EXPECT_TRUE(ports_->AdminUnlock(kCom));
  // A number with no port gives false.
  EXPECT_FALSE(ports_->AdminUnlock(kCom + 1));
  state = port.LockState();
  EXPECT_FALSE(state.locked);
  EXPECT_FALSE(state.owner);
  EXPECT_EQ(state.applicationName, "app2.exe");  // the data stays, the lock does not
  EXPECT_TRUE(port.Lock(2, 99, "other.exe", "WS02"));
  const int32_t id = port.PortId();
  // The failed lock and unlock report nothing. The four lock changes are the first lock, the
  // owner's relock, the administrative unlock and client 2's lock.
  EXPECT_EQ(Changes(),
            (std::vector<std::pair<int32_t, EPortChange>>{{id, EPortChange::kAdded},
                                                          {id, EPortChange::kLockChanged},
                                                          {id, EPortChange::kLockChanged},
                                                          {id, EPortChange::kLockChanged},
                                                          {id, EPortChange::kLockChanged}}));
}

}  // namespace
