#include <gtest/gtest.h>

#include "common/clock.h"
#include "fiscal/remote/tovik_client.h"
#include "frserver/transport/listener.h"
#include "support/temp_dir.h"

namespace {

using fiscal::remote::ETovikCallError;

// An object whose LockPort fails in a way it does not handle: the one path the server's own
// members only take on a system failure.
class TFailingLock final : public fiscal::remote::ITovik {
 public:
  int32_t OpenPort(int32_t, int32_t, int32_t) override { return 0; }
  int32_t ClosePort() override { return 0; }
  std::string SendData(int32_t, const std::string&, int32_t& ResultCode) override {
    ResultCode = -1;
    return "";
  }
  std::string FileVersion() override { return ""; }
  std::string ResultDescription() override { return ""; }
  int32_t OpenCheck(int32_t, int32_t) override { return 0; }
  int32_t CloseCheck(int32_t) override { return 0; }
  int32_t Connect(int32_t, const std::string&, const std::string&) override { return 0; }
  std::string GetComputerName() override { return ""; }
  int32_t ResultCode() override { return 0; }
  int32_t LockPort(int32_t) override { throw std::runtime_error("Нет памяти"); }
  int32_t UnlockPort() override { return 0; }
  int32_t AdminUnlockPort(int32_t) override { return 0; }
  int32_t AdminUnlockPorts() override { return 0; }
};

TEST(TovikRemoteCalls, AFailureAMemberDoesNotHandleReachesTheClientWithItsText) {
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "s.sock";
  common::TManualClock clock;
  frserver::transport::TListener listener(frserver::transport::OpenUnixListenSocket(path), {},
                                          clock, [] {
                                            frserver::transport::TServedObject served;
                                            served.object = std::make_unique<TFailingLock>();
                                            return served;
                                          });
  fiscal::remote::TTovikClient client(fiscal::remote::TLocalSocket{path});
  try {
    client.LockPort(1);
    ADD_FAILURE() << "LockPort did not fail";
  } catch (const ETovikCallError& error) {
    EXPECT_STREQ(error.what(), "Нет памяти");
  }
  // The call failed, not the connection: the out value of the next call still comes back.
  int32_t code = 0;
  EXPECT_EQ(client.SendData(1000, "", code), "");
  EXPECT_EQ(code, -1);
}

}  // namespace
