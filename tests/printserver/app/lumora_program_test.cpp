/*
 * Runs the lumora server and lumora-cli as child processes, each server against an emulated or
 * scripted printer named in a settings file written for the test. TCPPort=0 lets the system pick a
 * free port, which ListeningPort reads from the server's output before any client connects. The
 * tests cover a receipt printed through lumora-cli, shutdown on SIGTERM with the settings file
 * left as it is, a prompt exit on SIGTERM during a long wait, a busy port, argument checks in
 * lumora-cli, and --version and --help.
 */
#include <arpa/inet.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/version.h"
#include "emulator/frsim.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/remote/print_server_client.h"
#include "support/child_process.h"
#include "support/scripted_printer.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunProgram;
using testing_support::TChildProcess;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A COMMAND record of the frame of the data, as hexadecimal text.
std::string CommandRecord(int timeoutMs, const std::string& data) {
  // The data is framed first, then wrapped with its timeout into a COMMAND record.
  return fiscal::remote::CommandRecord(timeoutMs, fiscal::protocol::TPrinterFrame::Encode(data));
}

// The port a started lumora reports, from its first line.
std::string ListeningPort(TChildProcess& lumora) {
  const std::string banner = lumora.ReadUntil("listening on TCP port ");
  const auto at = banner.find("TCP port ");
  // Nine is the length of "TCP port "; stoi reads the digits after it, so a banner ending "TCP
  // port 40123" gives "40123". A banner without the marker gives an empty string.
  return at == std::string::npos ? "" : std::to_string(std::stoi(banner.substr(at + 9)));
}

TEST(LumoraProgram, PrintsAReceiptForLumoraCliThenStopsOnSignalLeavingItsSettingsAlone) {
  testing_support::TTempDir dir;
  emulator::TFrsimOptions options;
  options.lineTimeMs = 0;
  emulator::TFrsim printer(options);
  const auto config = dir.Path() / "lumora.ini";
  std::ofstream(config) << "; the test's print server\n[Params]\nTCPPort=0   ; any free port\n"
                        << "LogEnabled=1\nSessionTimeout=30\nStatusCommand=5\nShop=12\n"
                        << "[Ports]\nCOM1=" << printer.Path() << "\n";
  TChildProcess lumora({LUMORA_PROGRAM, "--headless", "--config", config.string(), "--log-dir",
                        (dir.Path() / "Logs").string()});
  const std::string port = ListeningPort(lumora);
  ASSERT_FALSE(port.empty());

  // Command data as hexadecimal: password 30, quantities in thousandths, sums in kopecks.
  const auto zeros = [](size_t bytes) { return std::string(2 * bytes, '0'); };
  const std::string password = "1E000000";
  const std::string openReceipt = "8D" + password + "00";
  // One "Молоко" at 1.00, its name in Windows-1251 padded to the 40 bytes of its field.
  const std::string sale = "80" + password + "E803000000" + "6400000000" + "01" + "00000000" +
                           "CCEEEBEEEAEE" + zeros(34);
  const std::string close =
      "85" + password + "6400000000" + zeros(15) + "0000" + "00000000" + zeros(40);
  // The receipt is opened and the sale registered by one request of two records.
  const auto cli = RunProgram({LUMORA_CLI_PROGRAM, "--port", port, "open", "1", "115200", "200",
                               "send", openReceipt, ",", sale, "send", close});
  EXPECT_EQ(cli.exitCode, 0) << cli.out << cli.err;
  EXPECT_NE(cli.out.find("> OPENPORT 1 115200 200\n  reply   300\n          No error"),
            std::string::npos)
      << cli.out;
  EXPECT_NE(cli.out.find("  result  0 (00h) No errors\n"), std::string::npos) << cli.out;
  // The emulated printer's tape must hold the sale's name, which shows the receipt really printed.
  const auto tape = printer.Tape();
  EXPECT_NE(std::find(tape.begin(), tape.end(), "Молоко"), tape.end());

  // The file is the user's: an edit made while lumora runs stays, and the exit writes nothing.
  std::ofstream(config, std::ios::app) << "COM2=/dev/ttyUSB1\n";
  const std::string edited = ReadFile(config);
  lumora.Signal(SIGTERM);
  EXPECT_EQ(lumora.Wait(), 0);
  EXPECT_EQ(ReadFile(config), edited);
  std::string log;
  // The test does not fix the log file's name, so every file under Logs is read.
  for (const auto& file : std::filesystem::directory_iterator(dir.Path() / "Logs")) {
    log += ReadFile(file.path());
  }
  EXPECT_NE(log.find("[DEBUG] -> 05\r\n"), std::string::npos);
  EXPECT_NE(log.find("[ INFO] ServerVersion: "), std::string::npos);
}

TEST(LumoraProgram, EndsSoonAfterSigtermWhateverItWaitsFor) {
  using testing_support::Bytes;
  using testing_support::TScriptedPrinter;
  const std::string status = Bytes("10 1E 00 00 00");
  // A sale, then a printer that says "printing" at every poll for half a minute.
  std::vector<std::pair<std::string, std::string>> printing = {
      {Bytes("80 1E 00 00 00"), Bytes("80 00 1E")}};
  // 300 polls answered with "printing" keep the wait going far longer than the 5000 ms allowed for
  // the exit after the signal.
  for (int i = 0; i < 300; ++i) printing.push_back({status, Bytes("10 00 1E 00 00 02 05")});
  const struct {
    const char* state;
    std::vector<TScriptedPrinter::TStep> script;
    size_t stepsBeforeSignal;
    std::string request;
  } cases[] = {
      {"waiting for the end of printing", testing_support::Exchanges(printing), 3 * 4,
       CommandRecord(1000, Bytes("80 1E 00 00 00")) + CommandRecord(1000, status)},
      {"waiting for a silent printer", {{Bytes("05"), ""}}, 1, CommandRecord(60000, status)},
  };
  for (const auto& c : cases) {
    testing_support::TTempDir dir;
    TScriptedPrinter printer;
    const auto config = dir.Path() / "lumora.ini";
    std::ofstream(config) << "[Params]\nTCPPort=0\nStatusCommand=1\nPrintWaitTimeout=0\n"
                          << "[Ports]\nCOM1=" << printer.Path() << "\n";
    TChildProcess lumora({LUMORA_PROGRAM, "--headless", "--config", config.string()});
    const std::string port = ListeningPort(lumora);
    ASSERT_FALSE(port.empty()) << c.state;
    fiscal::remote::TPrintServerClient client("127.0.0.1", std::stoi(port), 5000);
    ASSERT_EQ(client.Request("OPENPORT 1 115200 10000").code, 300) << c.state;
    printer.Run(c.script);
    // SendLine does not wait for a reply, so the command is still running when the signal is sent.
    client.SendLine("COMMAND " + c.request);
    // The signal goes only after the printer has served stepsBeforeSignal steps, so lumora is
    // inside the wait being tested.
    ASSERT_TRUE(printer.WaitUntilServed(c.stepsBeforeSignal, 10000)) << c.state;

    lumora.Signal(SIGTERM);
    // Exit status 0 is required within 5000 ms of the signal.
    EXPECT_EQ(lumora.WaitFor(5000), std::optional<int>(0)) << c.state;
  }
}

TEST(LumoraProgram, PortInUseIsAClearErrorAndExitStatusOne) {
  const int blocker = socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_any;
  ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(blocker, 1), 0);
  socklen_t length = sizeof address;
  getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length);
  // Binding to port 0 lets the system choose the port. getsockname reads it back, and the port
  // stays busy while this socket listens.
  const int busyPort = ntohs(address.sin6_port);

  testing_support::TTempDir dir;
  const auto config = dir.Path() / "lumora.ini";
  // The non-numeric SessionTimeout makes a settings error to report alongside the busy port.
  std::ofstream(config) << "[Params]\nTCPPort=" << busyPort << "\nSessionTimeout=ten\n";
  const auto run = RunProgram({LUMORA_PROGRAM, "--headless", "--config", config.string()});
  // The blocker is closed only after lumora has exited, so the port is busy for the whole run.
  close(blocker);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("lumora: Cannot listen on TCP port " + std::to_string(busyPort) +
                         ": Address already in use\n"),
            std::string::npos)
      << run.err;
  // The bad value is reported; the rest of the file was still read.
  EXPECT_NE(run.err.find("lumora: settings: 'ten' is not a valid integer value for SessionTimeout"),
            std::string::npos)
      << run.err;
}

TEST(LumoraProgram, CliChecksEveryCommandBeforeSendingAny) {
  // Nothing listens on port 1: a wrong command must be found before the connection is tried.
  const auto run = RunProgram({LUMORA_CLI_PROGRAM, "--port", "1", "version", "send", "10", ","});
  // The trailing "," leaves send without a second record, so the arguments are refused with status
  // 2. Nothing reaches port 1, even though "version" comes first.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "lumora-cli: wrong arguments for 'send' (see --help)\n");
  const auto unknown = RunProgram({LUMORA_CLI_PROGRAM, "--port", "1", "fly"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.err, "lumora-cli: unknown command 'fly'\n");
}

TEST(LumoraProgram, VersionAndHelp) {
  const auto version = RunProgram({LUMORA_PROGRAM, "--version"});
  EXPECT_EQ(version.exitCode, 0);
  // --version prints exactly the version string and a newline; --help must mention each listed
  // option.
  EXPECT_EQ(version.out, common::VersionString() + "\n");
  const auto help = RunProgram({LUMORA_PROGRAM, "--help"});
  for (const char* option : {"--config", "--log-dir", "--headless", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
