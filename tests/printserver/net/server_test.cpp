#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/version.h"
#include "server_fixture.h"
#include "support/log_capture.h"

namespace {

using net_testing::Record;
using net_testing::TServerFixture;
using testing_support::Bytes;
using testing_support::Exchanges;
using testing_support::TScriptedPrinter;

TEST(Server, TwoServersInOneProcessShareNothing) {
  // COM1 is a different printer for each server.
  TScriptedPrinter printerA, printerB;
  common::TManualClock clockA, clockB;
  const std::string params = "SessionTimeoutEnabled=1\nSessionTimeout=10\n";
  TServerFixture a(params + "[Ports]\nCOM1=" + printerA.Path() + "\n", clockA);
  TServerFixture b(params + "[Ports]\nCOM1=" + printerB.Path() + "\n", clockB);
  ASSERT_NE(a.Server().Port(), b.Server().Port());

  auto clientA = a.Connect();
  auto clientB = b.Connect();
  auto secondB = b.Connect();
  ASSERT_EQ(clientA->Request("OPENPORT 1 115200 500").code, 300);
  ASSERT_EQ(clientB->Request("OPENPORT 1 115200 500").code, 300);
  ASSERT_EQ(secondB->Request("GETVERSION").code, 300);
  EXPECT_EQ(a.SessionCount(), 1u);
  EXPECT_EQ(b.SessionCount(), 2u);

  // Each server reaches its own printer...
  printerA.Run(Exchanges({{Bytes("11 1E 00 00 00"), Bytes("11 00 1E")}}));
  printerB.Run(Exchanges({{Bytes("13 1E 00 00 00"), Bytes("13 00 1E")}}));
  EXPECT_EQ(clientA->Request("COMMAND " + Record(Bytes("11 1E 00 00 00"))).code, 300);
  EXPECT_EQ(clientB->Request("COMMAND " + Record(Bytes("13 1E 00 00 00"))).code, 300);
  EXPECT_EQ(printerA.Received(), printerA.Expected());
  EXPECT_EQ(printerB.Received(), printerB.Expected());

  // ...has its own locks...
  EXPECT_EQ(clientA->Request("LOCKPORT 3").code, 300);
  EXPECT_EQ(clientB->Request("LOCKPORT 3").code, 300);
  EXPECT_EQ(secondB->Request("LOCKPORT 3").code, 282);

  // ...and its own clock for idle sessions.
  clockA.Advance(11000);
  a.Server().CheckSessionTimeouts();
  b.Server().CheckSessionTimeouts();
  EXPECT_FALSE(a.PortOpen(1));
  EXPECT_TRUE(b.PortOpen(1));
}

// Takes every descriptor the process may still open (under a lowered limit) until destroyed.
class TDescriptorsTaken {
 public:
  TDescriptorsTaken() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 32;
    setrlimit(RLIMIT_NOFILE, &lowered);
    for (int fd; (fd = dup(STDERR_FILENO)) >= 0;) taken_.push_back(fd);
    error_ = errno;
  }
  ~TDescriptorsTaken() {
    for (int fd : taken_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  // Why the last dup failed: EMFILE when all were taken.
  int Error() const { return error_; }

 private:
  rlimit saved_{};
  std::vector<int> taken_;
  int error_ = 0;
};

size_t CountLines(const std::vector<std::string>& lines, const std::string& start) {
  return static_cast<size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const auto& line) { return line.starts_with(start); }));
}

TEST(Server, ARunOutOfDescriptorsIsWaitedOutAndTheClientServedAfterwards) {
  testing_support::TLogCapture capture;
  TServerFixture fixture("LogEnabled=1\n");
  // The client's socket exists before the descriptors run out; its connection comes after.
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(fixture.Server().Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string refused = "[ERROR] Cannot take a connection (accept: Too many open files)";
  {
    TDescriptorsTaken taken;
    ASSERT_EQ(taken.Error(), EMFILE);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Several tries of the server fall into this time (reading the log needs a descriptor too).
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  // The server said so once, and kept going without giving up on the client.
  EXPECT_EQ(CountLines(capture.Lines(), refused), 1u);
  const std::string request = "GETVERSION\r\n";
  ASSERT_EQ(send(client, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  pollfd ready{client, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  char reply[64] = {};
  ASSERT_GT(recv(client, reply, sizeof reply - 1, 0), 0);
  EXPECT_EQ(std::string(reply), "300 " + common::VersionString() + "\r\n");
  close(client);
  EXPECT_EQ(CountLines(capture.Lines(), "[ INFO] Connections are taken again"), 1u);
}

}  // namespace
