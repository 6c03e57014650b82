/*
 * Runs the tovik server and its command-line tools as child processes against an emulated printer,
 * each test in its own temporary directory. The fixture writes tovik.ini with a TCP port of 0 and
 * COM1 mapped to the emulator's device. Tovik() builds the server's command line from that config
 * and a local socket path. Tests learn the chosen TCP port and the server's state from the lines
 * it prints. They then talk to it through TTovikClient (local socket or TCP), tovik-cli and frctl,
 * and check locking, the lifetime of the embedded mode, systemd socket activation, signal
 * handling, failed starts and the user-unit registration switches.
 */
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "emulator/frsim.h"
#include "fiscal/remote/tovik_client.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using fiscal::remote::TLocalSocket;
using fiscal::remote::TTovikClient;
using testing_support::RunProgram;
using testing_support::TChildProcess;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The TCP port a started tovik reports.
int TcpPort(TChildProcess& tovik) {
  // ReadUntil returns the printed line that holds the marker. The port is parsed from 9 characters
  // after "TCP port ", the length of that text: "tovik: TCP port 40213" gives 40213. A line
  // without it, such as "tovik: TCP off", gives 0, which the callers' ASSERT_GT rejects.
  const std::string line = tovik.ReadUntil("tovik: TCP ");
  const auto at = line.find("TCP port ");
  return at == std::string::npos ? 0 : std::stoi(line.substr(at + 9));
}

// Waits for the end of a program that should end by itself; one still running is killed and
// reported as -1.
int ExitCodeOfProgramThatEnds(TChildProcess& program) {
  program.ReadAll(5000);
  program.Signal(SIGKILL);
  return program.Wait();
}

class TovikProgramTest : public ::testing::Test {
 protected:
  TovikProgramTest() {
    // With TCPPort=0 the server is expected to report the port it got rather than a fixed one,
    // which TcpPort then reads.
    std::ofstream(Config()) << "[Params]\nTCPPort=0\nTCPEnabled=1\n[Ports]\nCOM1="
                            << printer_.Path() << "\n";
  }
  std::filesystem::path Config() const { return dir_.Path() / "tovik.ini"; }
  std::filesystem::path Socket() const { return dir_.Path() / "tovik.sock"; }
  // The extra switches come after --config and --socket, so every server started here uses this
  // test's config and socket.
  std::vector<std::string> Tovik(std::vector<std::string> switches) const {
    std::vector<std::string> args = {TOVIK_PROGRAM, "--config", Config().string(), "--socket",
                                     Socket().string()};
    args.insert(args.end(), switches.begin(), switches.end());
    return args;
  }

  testing_support::TTempDir dir_;
  emulator::TFrsim printer_{[] {
    emulator::TFrsimOptions options;
    options.lineTimeMs = 0;
    return options;
  }()};
};

TEST_F(TovikProgramTest, ALockedPortRefusesTovikCliWithTheOwnersDataAndFrctlPrintsThroughIt) {
  TChildProcess tovik(Tovik({}));
  const int port = TcpPort(tovik);
  ASSERT_GT(port, 0);
  TTovikClient owner(TLocalSocket{Socket()});
  // Connects as process 1234 of app.exe on WS01; these are the owner data the refused LockPort
  // later reports as "WS01.1234.'app.exe'".
  ASSERT_EQ(owner.Connect(1234, "app.exe", "WS01"), 0);
  ASSERT_EQ(owner.OpenPort(1, 115200, 100), 0);
  ASSERT_EQ(owner.LockPort(1), 0);

  // tovik-cli runs its members in order over TCP. Each output line starts with the member's name
  // and result code and ends with the result text. Exit code 1 follows from LockPort failing with
  // -18.
  const auto cli =
      RunProgram({TOVIK_CLI_PROGRAM, "--host", "127.0.0.1", "--port", std::to_string(port),
                  "OpenPort", "1", "9600", "50", "LockPort", "1", "send", "10", "1E000000"});
  EXPECT_EQ(cli.exitCode, 1) << cli.err;
  std::istringstream lines(cli.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "OpenPort\t0\t0\tОшибок нет");
  std::getline(lines, line);
  EXPECT_EQ(line, "LockPort\t-18\t0\tПорт заблокирован WS01.1234.'app.exe'");
  // The lock is advisory: the status request goes through all the same.
  std::getline(lines, line);
  // The send member's hex answer starts with STX, length 0Dh, command 10h and error code 0.
  EXPECT_EQ(line.rfind("SendData\t020d10001e", 0), 0u) << line;

  // frctl reaches COM1 through the same TCP server while the owner still holds the lock, and the
  // text must show up on the emulator's tape.
  const auto frctl = RunProgram({FRCTL_PROGRAM, "--tovik", "127.0.0.1:" + std::to_string(port),
                                 "--com", "1", "print", "Through the FR server"});
  EXPECT_EQ(frctl.exitCode, 0) << frctl.err;
  const auto tape = printer_.Tape();
  EXPECT_NE(std::find(tape.begin(), tape.end(), "Through the FR server"), tape.end());
}

TEST_F(TovikProgramTest, TovikCliRefusesUnknownMembersBeforeConnecting) {
  // No server runs in this test, so exit code 2 with a usage message proves the members are
  // checked before any connection. The second call gives no address at all.
  const auto cli = RunProgram({TOVIK_CLI_PROGRAM, "--socket", Socket().string(), "Print", "1"});
  EXPECT_EQ(cli.exitCode, 2);
  EXPECT_NE(cli.err.find("unknown member 'Print'"), std::string::npos) << cli.err;
  const auto short_ = RunProgram({TOVIK_CLI_PROGRAM, "OpenPort", "1", "9600"});
  EXPECT_EQ(short_.exitCode, 2);
  EXPECT_NE(short_.err.find("OpenPort takes 3 arguments"), std::string::npos) << short_.err;
}

TEST_F(TovikProgramTest, EmbeddingEndsWhenTheLastObjectIsReleased) {
  // "/Embedding" here, "-embedding" in the socket-activation test.
  TChildProcess tovik(Tovik({"/Embedding"}));
  ASSERT_FALSE(tovik.ReadUntil("tovik: TCP").empty());
  {
    TTovikClient first(TLocalSocket{Socket()});
    {
      TTovikClient second(TLocalSocket{Socket()});
      EXPECT_EQ(second.AdminUnlockPorts(), 0);
    }
    // One object is left: the server still answers.
    EXPECT_EQ(first.AdminUnlockPorts(), 0);
  }
  // Once both objects are released the server ends by itself with code 0, within the 5 s ReadAll
  // waits.
  EXPECT_EQ(ExitCodeOfProgramThatEnds(tovik), 0);
}

TEST_F(TovikProgramTest, EmbeddingTakesItsSocketFromSystemd) {
  if (access("/usr/bin/systemd-socket-activate", X_OK) != 0) {
    GTEST_SKIP() << "systemd-socket-activate is not installed";
  }
  const auto socket = dir_.Path() / "activated.sock";
  // The activator listens on the socket path and starts tovik with -embedding only when the first
  // client connects, handing it the listening socket.
  TChildProcess activator({"/usr/bin/systemd-socket-activate", "-l", socket.string(), TOVIK_PROGRAM,
                           "-embedding", "--config", Config().string()});
  // Polls up to 100 times 20 ms, 2 s in all, for the socket file to appear.
  for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) usleep(20000);
  {
    // The first connection starts the server on the socket it was handed.
    TTovikClient client(TLocalSocket{socket});
    EXPECT_EQ(client.AdminUnlockPorts(), 0);
  }
  EXPECT_NE(activator.ReadAll(5000).find("local socket from systemd"), std::string::npos);
  activator.Signal(SIGKILL);
  // A 0 despite the SIGKILL shows the activator had already ended by itself once the embedded
  // server quit; a process still running would report -1.
  EXPECT_EQ(activator.Wait(), 0);
}

TEST_F(TovikProgramTest, SighupReloadsTheSettingsAndSigtermEndsTheServer) {
  // TCP starts disabled, which the server reports as "TCP off".
  std::ofstream(Config()) << "[Params]\nTCPEnabled=0\n[Ports]\nCOM1=" << printer_.Path() << "\n";
  TChildProcess tovik(Tovik({}));
  ASSERT_FALSE(tovik.ReadUntil("tovik: TCP off").empty());
  // The new config enables TCP on port 0 and has no [Ports] section. After SIGHUP the server must
  // re-read it and report a TCP port.
  std::ofstream(Config()) << "[Params]\nTCPPort=0\nTCPEnabled=1\n";
  tovik.Signal(SIGHUP);
  const int port = TcpPort(tovik);
  ASSERT_GT(port, 0);
  TTovikClient client("127.0.0.1", port);
  EXPECT_EQ(client.AdminUnlockPorts(), 0);
  // SIGTERM ends the server with code 0, and the local socket file is gone afterwards.
  tovik.Signal(SIGTERM);
  EXPECT_EQ(tovik.Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(Socket()));
}

TEST_F(TovikProgramTest, AStartThatFailsSaysWhyOnStderrAndLeavesTheSettings) {
  TChildProcess first(Tovik({}));
  ASSERT_GT(TcpPort(first), 0);
  const std::string before = ReadFile(Config());
  // The second server gets the same config and socket path as the first, which is still running.
  const auto second = RunProgram(Tovik({}));
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.err.find("tovik: Another server already listens on"), std::string::npos)
      << second.err;
  EXPECT_EQ(ReadFile(Config()), before);
  // The second server left the first one's socket alone.
  EXPECT_EQ(TTovikClient(TLocalSocket{Socket()}).AdminUnlockPorts(), 0);
  // An unknown switch is rejected with code 2 even without --config.
  const auto wrong = RunProgram({TOVIK_PROGRAM, "-frobnicate"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.err.find("Unknown argument: -frobnicate"), std::string::npos);
}

TEST_F(TovikProgramTest, RegserverInstallsAndEnablesTheUserUnitsAndUnregserverRemovesThem) {
  // A systemctl that only writes down how it was called.
  const auto bin = dir_.Path() / "bin";
  std::filesystem::create_directories(bin);
  const auto calls = dir_.Path() / "systemctl.calls";
  std::ofstream(bin / "systemctl") << "#!/bin/sh\necho \"$@\" >> " << calls.string() << "\n";
  chmod((bin / "systemctl").c_str(), 0755);
  // XDG_CONFIG_HOME may be unset, so whether it was set is kept too, and it is restored to exactly
  // that state.
  const std::string oldPath = getenv("PATH");
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  // Pointing XDG_CONFIG_HOME into the temporary directory makes the units land in
  // config/systemd/user there.
  setenv("XDG_CONFIG_HOME", (dir_.Path() / "config").c_str(), 1);

  const auto installed = RunProgram(Tovik({"-REGSERVER"}));
  const auto units = dir_.Path() / "config" / "systemd" / "user";
  const std::string service = ReadFile(units / "tovik.service");
  const std::string socketUnit = ReadFile(units / "tovik.socket");
  // The unit files are read before /unregserver deletes them. -REGSERVER and /unregserver differ
  // in case and prefix.
  const auto removed = RunProgram({TOVIK_PROGRAM, "/unregserver"});

  setenv("PATH", oldPath.c_str(), 1);
  if (oldConfig) {
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  // The service must start the quoted program path in embedded mode with its config, and the
  // socket unit must listen on the path given by --socket.
  EXPECT_NE(service.find(std::string("ExecStart=\"") + TOVIK_PROGRAM + "\" -embedding --config"),
            std::string::npos)
      << service;
  EXPECT_NE(socketUnit.find("ListenStream=" + Socket().string()), std::string::npos) << socketUnit;
  EXPECT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_FALSE(std::filesystem::exists(units / "tovik.service"));
  EXPECT_FALSE(std::filesystem::exists(units / "tovik.socket"));
  // Registration reloads, then enables and starts the socket unit. Removal disables and stops it,
  // then reloads, in exactly this order.
  EXPECT_EQ(ReadFile(calls),
            "--user daemon-reload\n--user enable --now tovik.socket\n"
            "--user disable --now tovik.socket\n--user daemon-reload\n");
}

}  // namespace
