/*
 * Checks how the started server applies settings, and how the settings file is read and written.
 * ApplySettings compares the wanted settings with the current ones. It calls the given callback
 * before a new TCP port would restart the listener under connected TCP clients. It restarts the
 * listener on a change, and writes the file when a change goes through. LoadSettings reads the
 * file, keeps the default for each value it cannot use and adds a line about that value to its
 * problem list.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fiscal/remote/tovik_client.h"
#include "frserver/core/settings_file.h"
#include "server_fixture.h"

namespace {

using fiscal::remote::ETovikCallError;
using fiscal::remote::TTovikClient;
using frserver::core::TServerSettings;

// Reads the whole file as text, so it can be compared before and after.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A TCP port that was free a moment ago, and a socket that holds another one.
int FreePort() {
  // Binding port 0 gets a free port from the system; the socket is closed at once, so the number
  // is free only for a moment.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

class SettingsTest : public ::testing::Test, public frserver_testing::TServerFixture {};

TEST_F(SettingsTest, ApplyingTheSameSettingsKeepsTheListenerAndItsClients) {
  TTovikClient remote("127.0.0.1", server_->TcpPort());
  const int port = server_->TcpPort();
  const std::string file = ReadFile(ConfigPath());
  // Applying the current settings again must ask nothing; the callback fails the test if it is
  // called.
  EXPECT_TRUE(server_->ApplySettings(server_->Settings(), [] {
    ADD_FAILURE() << "nobody is to be asked";
    return false;
  }));
  // The listener kept its port, and the TCP client's connection still works.
  EXPECT_EQ(server_->TcpPort(), port);
  EXPECT_EQ(remote.AdminUnlockPorts(), 0);
  EXPECT_EQ(ReadFile(ConfigPath()), file);  // nothing changed, nothing written
}

TEST_F(SettingsTest, ANewPortWithClientsConnectedIsAskedForAndNoKeepsEverything) {
  TTovikClient remote("127.0.0.1", server_->TcpPort());
  // An object of the local socket does not hold the TCP listener's restart.
  TTovikClient local(fiscal::remote::TLocalSocket{SocketPath()});
  const TServerSettings before = server_->Settings();
  const int oldPort = server_->TcpPort();
  TServerSettings wanted = before;
  // A new free port differs from the current one, which calls for a listener restart while a TCP
  // client is connected.
  wanted.TCPPort = FreePort();
  wanted.AutoPortClose = true;
  int asked = 0;
  // The callback says no, so it is asked once and nothing changes, neither the port nor the
  // settings.
  EXPECT_FALSE(server_->ApplySettings(wanted, [&] { return ++asked, false; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(server_->Settings(), before);
  EXPECT_EQ(server_->TcpPort(), oldPort);
  EXPECT_EQ(remote.AdminUnlockPorts(), 0);

  // Saying yes restarts the listener on the new port.
  EXPECT_TRUE(server_->ApplySettings(wanted, [&] { return ++asked, true; }));
  EXPECT_EQ(server_->TcpPort(), wanted.TCPPort);
  // The TCP client's connection went with the old listener, so its call fails with
  // ETovikCallError.
  EXPECT_THROW(remote.AdminUnlockPorts(), ETovikCallError);
  // Only the local socket's object is left.
  EXPECT_TRUE(WaitForObjects(1));
  EXPECT_EQ(local.AdminUnlockPorts(), 0);
  TTovikClient again("127.0.0.1", wanted.TCPPort);
  EXPECT_EQ(again.AdminUnlockPorts(), 0);
  std::vector<std::string> problems;
  // The file now holds the wanted settings, and it loads without problems.
  EXPECT_EQ(frserver::core::LoadSettings(ConfigPath(), problems), wanted);
  EXPECT_TRUE(problems.empty());
}

TEST_F(SettingsTest, AListenerThatCannotStartSwitchesTcpOffAndKeepsTheFile) {
  const std::string file = ReadFile(ConfigPath());
  TServerSettings wanted = server_->Settings();
  wanted.TCPPort = server_->TcpPort();  // taken by the running listener
  server_->ApplySettings({}, nullptr);  // TCP off
  const int holder = socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(static_cast<uint16_t>(wanted.TCPPort));
  // An IPv6 socket is bound and listening on the wanted port, so the listener cannot start there.
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  // The failed apply throws and leaves TCP off with the port at 0.
  EXPECT_THROW(server_->ApplySettings(wanted, nullptr), std::runtime_error);
  EXPECT_FALSE(server_->Settings().TCPEnabled);
  EXPECT_EQ(server_->TcpPort(), 0);
  close(holder);
  // The first apply (TCP off) was a change through the program and was written; the failed one
  // was not.
  std::vector<std::string> problems;
  EXPECT_FALSE(frserver::core::LoadSettings(ConfigPath(), problems).TCPEnabled);
  EXPECT_NE(ReadFile(ConfigPath()), file);
}

TEST(TovikSettingsFile, AFirstStartUsesTheDefaultsAndCreatesNoFile) {
  testing_support::TTempDir dir;
  common::TManualClock clock;
  frserver::transport::TTovikServerOptions options;
  // The directory named in the configuration path does not exist yet.
  options.configPath = dir.Path() / "orvek" / "tovik.ini";
  options.socketPath = dir.Path() / "tovik.sock";
  frserver::transport::TTovikServer server(clock, options);
  server.Start();
  // With no file the settings are the defaults: TCP is off and no port is listened on.
  EXPECT_EQ(server.Settings(), TServerSettings{});
  EXPECT_EQ(server.TcpPort(), 0);
  EXPECT_FALSE(std::filesystem::exists(options.configPath));

  // A change through the program writes the five values in their order.
  TServerSettings wanted;
  wanted.CloseTimeout = 10000;
  wanted.AutoPortClose = true;
  ASSERT_TRUE(server.ApplySettings(wanted, nullptr));
  // 84 characters cover the section line and the five lines up to "TCPEnabled=0": 9 + 16 + 16 + 19
  // + 12 + 12; the file was written even though its directory was missing at the start.
  EXPECT_EQ(ReadFile(options.configPath).substr(0, 84),
            "[Params]\nAutoRecCancel=0\nAutoPortClose=1\nCloseTimeout=10000\nTCPPort=211\n"
            "TCPEnabled=0");
}

TEST(TovikSettingsFile, ValuesThatAreNoNumberOrOutOfRangeKeepTheirDefaultsAndAreNamed) {
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "tovik.ini";
  // Three values cannot be used: a port of 70000, a word for TCPEnabled and a negative timeout.
  std::ofstream(path) << "[Params]\nTCPPort=70000\nTCPEnabled=yes\nAutoPortClose=2\n"
                      << "CloseTimeout=-5\nAutoRecCancel=1\n";
  std::vector<std::string> problems;
  const TServerSettings settings = frserver::core::LoadSettings(path, problems);
  // 211 and 10 are the defaults that the bad TCPPort and CloseTimeout fall back to.
  EXPECT_EQ(settings.TCPPort, 211);
  EXPECT_FALSE(settings.TCPEnabled);
  EXPECT_TRUE(settings.AutoPortClose);  // any number but 0 is true
  EXPECT_TRUE(settings.AutoRecCancel);
  EXPECT_EQ(settings.CloseTimeout, 10);
  // Problems come in file order, and each starts with its key; the first also quotes the bad text.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].rfind("TCPPort: \"70000\"", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("TCPEnabled:", 0), 0u);
  EXPECT_EQ(problems[2].rfind("CloseTimeout:", 0), 0u);
}

}  // namespace
