#include <gtest/gtest.h>

#include "common/clock.h"
#include "platform/port_map.h"
#include "server_fixture.h"

namespace {

using net_testing::TServerFixture;
using testing_support::TScriptedPrinter;

TEST(Server, TwoServersInOneProcessShareNothing) {
  TScriptedPrinter printer1, printer2;
  platform::TPortMap::Instance().SetDevice(1, printer1.Path());
  platform::TPortMap::Instance().SetDevice(2, printer2.Path());
  common::TManualClock clockA, clockB;
  TServerFixture a("SessionTimeoutEnabled=1\nSessionTimeout=10\n", clockA);
  TServerFixture b("SessionTimeoutEnabled=1\nSessionTimeout=10\n", clockB);
  ASSERT_NE(a.Server().Port(), b.Server().Port());

  auto clientA = a.Connect();
  auto clientB = b.Connect();
  auto secondB = b.Connect();
  ASSERT_EQ(clientA->Request("OPENPORT 1 115200 100").code, 300);
  ASSERT_EQ(clientB->Request("OPENPORT 2 115200 100").code, 300);
  ASSERT_EQ(secondB->Request("GETVERSION").code, 300);
  EXPECT_EQ(a.SessionCount(), 1u);
  EXPECT_EQ(b.SessionCount(), 2u);

  // Each server has its own locks...
  EXPECT_EQ(clientA->Request("LOCKPORT 3").code, 300);
  EXPECT_EQ(clientB->Request("LOCKPORT 3").code, 300);
  EXPECT_EQ(secondB->Request("LOCKPORT 3").code, 282);

  // ...its own ports, and its own clock for idle sessions.
  clockA.Advance(11000);
  a.Server().CheckSessionTimeouts();
  b.Server().CheckSessionTimeouts();
  EXPECT_FALSE(a.PortOpen(1));
  EXPECT_TRUE(b.PortOpen(2));
  EXPECT_FALSE(b.PortOpen(1));
}

}  // namespace
