// zenpa-host from the shell's side: the operator list, the parameters and a payment on frsim.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "emulator/frsim.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunProgram;
using testing_support::TRunResult;

class ZenpaHostTest : public ::testing::Test {
 protected:
  // Runs the host program as a new process on every call, pointed at the fixture's parameter file
  // and at the demo gateway with its state in the temp dir. A non-empty gatewayConfig is appended
  // to the state setting after a semicolon, and args follow all of these options. Because each
  // call is a separate process, operators and parameters carry over between calls only through
  // zenpa.xml.
  TRunResult Host(std::vector<std::string> args, const std::string& gatewayConfig = "") {
    std::vector<std::string> command = {ZENPA_HOST,
                                        "--params",
                                        (dir_.Path() / "zenpa.xml").string(),
                                        "--gateway",
                                        ZENPA_DEMO_GATEWAY,
                                        "--gateway-config",
                                        "state=" + (dir_.Path() / "gateway.txt").string() +
                                            (gatewayConfig.empty() ? "" : ";" + gatewayConfig)};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram(command);
  }
  testing_support::TTempDir dir_;
};

TEST_F(ZenpaHostTest, OperatorsAndParametersAreKeptInTheFile) {
  EXPECT_EQ(Host({"operators", "add", "mts", "МТС", "2.5"}).exitCode, 0);
  // The percent "1,5" uses a comma as the decimal separator and is accepted.
  EXPECT_EQ(Host({"operators", "add", "beeline", "Билайн", "1,5"}).exitCode, 0);
  EXPECT_EQ(Host({"operators", "add", "megafon", "МегаФон", "0"}).exitCode, 0);
  // A second operator named mts is refused with exit code 1, and the -199 result line is printed
  // on stdout.
  const TRunResult refused = Host({"operators", "add", "mts", "Другой", "1"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.out.find("result: -199 Оператор с названием 'mts' уже существует"),
            std::string::npos)
      << refused.out;
  // edit finds the operator by its display name as well. A percent of 101 is refused with exit
  // code 1.
  EXPECT_EQ(Host({"operators", "edit", "Билайн", "--percent", "3"}).exitCode, 0);
  EXPECT_EQ(Host({"operators", "edit", "megafon", "--percent", "101"}).exitCode, 1);
  EXPECT_EQ(Host({"operators", "remove", "megafon"}).exitCode, 0);
  // list prints index, name, display name and percent separated by tabs. beeline shows the edited
  // 3, and megafon is gone.
  EXPECT_EQ(Host({"operators", "list"}).out, "0\tmts\tМТС\t2.5\n1\tbeeline\tБилайн\t3\n");

  EXPECT_EQ(Host({"operators", "save", (dir_.Path() / "list.xml").string()}).exitCode, 0);
  EXPECT_EQ(Host({"operators", "remove", "mts"}).exitCode, 0);
  EXPECT_EQ(Host({"operators", "load", (dir_.Path() / "list.xml").string()}).exitCode, 0);
  // After mts is removed and the saved list is loaded, mts is expected back at index 1, after
  // beeline.
  EXPECT_EQ(Host({"operators", "list"}).out, "0\tbeeline\tБилайн\t3\n1\tmts\tМТС\t2.5\n");

  // The header's "\\n" reaches the host as a backslash followed by n, and show prints it as
  // "\r\n".
  EXPECT_EQ(
      Host({"params", "set", "--terminal-id", "KASSA-7", "--header", "Магазин\\n  Адрес"}).exitCode,
      0);
  const std::string shown = Host({"params", "show"}).out;
  EXPECT_NE(shown.find("terminal: KASSA-7\nheader: Магазин\r\n  Адрес\n"), std::string::npos)
      << shown;
  EXPECT_EQ(Host({"operators", "update", "--host", "127.0.0.1:1"}).exitCode, 1);
}

TEST_F(ZenpaHostTest, PaymentPrintsEachStepAndTheReceiptOnFrsim) {
  emulator::TFrsimOptions options;
  options.model = 0;
  options.lineTimeMs = 0;
  emulator::TFrsim sim(options);
  ASSERT_EQ(Host({"operators", "add", "mts", "МТС", "2.5"}).exitCode, 0);
  const std::string fr = "local:" + sim.Path();

  // Without --retry the question is answered "нет", and the answer is printed after "->". The Send
  // failure, scripted once, therefore ends the payment with result 5 and exit code 1.
  const TRunResult failed =
      Host({"pay", "--phone", "9161234567", "--sum", "100", "--operator", "mts", "--fr", fr},
           "fail=Send;code=5;text=Нет средств;times=1");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.out.find("Драйвер платежей: Ошибка при отправке платежа: Ошибка Mobile "
                            "Operator.\r\n(5) Нет средств.\r\nПовторить операцию ? -> нет\n"),
            std::string::npos)
      << failed.out;
  EXPECT_NE(failed.out.find("result: 5 Ошибка Mobile Operator.\r\n(5) Нет средств\n"),
            std::string::npos);

  // --retry 1 answers yes once, and the operator is given by display name. The failed first run
  // took no payment number, so this payment gets 00000001, which must also be on the simulated
  // tape.
  const TRunResult paid = Host({"pay", "--phone", "9161234567", "--sum", "100", "--operator", "МТС",
                                "--fr", fr, "--retry", "1"},
                               "fail=Send;times=1");
  EXPECT_EQ(paid.exitCode, 0) << paid.out << paid.err;
  EXPECT_NE(paid.out.find("Печать слипа: выполнено\nДрайвер платежей: "), std::string::npos)
      << paid.out;
  EXPECT_NE(paid.out.find("-> да\nОтправка платежа: выполнено\nПечать чека: выполнено\n"
                          "payment number: 00000001\nresult: 0 Ошибок нет\n"),
            std::string::npos)
      << paid.out;
  const std::vector<std::string> tape = sim.Tape();
  EXPECT_NE(std::find(tape.begin(), tape.end(), "  Номер платежа     : 00000001"), tape.end());

  // A five-digit phone ends in result -3 before any payment is made. A "com1" printer with the
  // unknown operator x also exits with 1.
  const TRunResult badInput =
      Host({"pay", "--phone", "12345", "--sum", "100", "--operator", "mts", "--fr", fr});
  EXPECT_EQ(badInput.exitCode, 1);
  EXPECT_NE(badInput.out.find("result: -3 Необходимо задать 10 цифр номера."), std::string::npos);
  EXPECT_EQ(Host({"pay", "--phone", "1", "--sum", "1", "--operator", "x", "--fr", "com1"}).exitCode,
            1);
}

// The TCP port a server started by the test reports on its output.
int ListeningPort(testing_support::TChildProcess& server, const std::string& before) {
  // Reads the server's output up to the marker and parses the number right after it. Returns 0
  // when the marker is not found, and PayOnServer rejects 0. std::stoi throws if no digits follow
  // the marker.
  const std::string banner = server.ReadUntil(before);
  const size_t at = banner.find(before);
  return at == std::string::npos ? 0 : std::stoi(banner.substr(at + before.size()));
}

// Adds one frsim tape, which each server's COM1 points to in its config, so that the receipt lines
// can be checked on it.
class ZenpaServerTest : public ZenpaHostTest {
 protected:
  static emulator::TFrsimOptions SimOptions() {
    emulator::TFrsimOptions options;
    options.model = 0;
    options.lineTimeMs = 0;
    return options;
  }
  // A payment on COM1 of the server, then one on a port the server does not have.
  void PayOnServer(const std::string& kind, int port) {
    ASSERT_NE(port, 0);
    ASSERT_EQ(Host({"operators", "add", "mts", "МТС", "2.5"}).exitCode, 0);
    const std::string server = kind + ":127.0.0.1:" + std::to_string(port);
    const TRunResult paid = Host({"pay", "--phone", "9161234567", "--sum", "100", "--operator",
                                  "mts", "--fr", server + ":1"});
    EXPECT_EQ(paid.exitCode, 0) << paid.out << paid.err;
    const std::vector<std::string> tape = sim_.Tape();
    // 97.50 is 100 less 2.5 percent. 00000001 is the first number on the fresh gateway state.
    for (const std::string& line : std::vector<std::string>{"  Будет зачислено   : 97.50 Руб",
                                                            "  Номер платежа     : 00000001"}) {
      EXPECT_NE(std::find(tape.begin(), tape.end(), line), tape.end()) << line;
    }
    const TRunResult unknown = Host({"pay", "--phone", "9161234567", "--sum", "100", "--operator",
                                     "mts", "--fr", server + ":9"});
    EXPECT_EQ(unknown.exitCode, 1) << unknown.out;
  }
  emulator::TFrsim sim_{SimOptions()};
};

TEST_F(ZenpaServerTest, PaymentThroughLumoraPrintsOnItsPrinter) {
  const auto config = dir_.Path() / "lumora.ini";
  // The config asks for TCPPort=0, and the port actually used is read back from the line
  // "listening on TCP port ".
  std::ofstream(config) << "[Params]\nTCPPort=0\n[Ports]\nCOM1=" << sim_.Path() << "\n";
  testing_support::TChildProcess lumora(
      {LUMORA_PROGRAM, "--headless", "--config", config.string()});
  PayOnServer("lumora", ListeningPort(lumora, "listening on TCP port "));
}

TEST_F(ZenpaServerTest, PaymentThroughTovikPrintsOnItsPrinter) {
  const auto config = dir_.Path() / "tovik.ini";
  // tovik also needs TCPEnabled=1 and its own socket path, and it reports its port after "TCP port
  // ".
  std::ofstream(config) << "[Params]\nTCPPort=0\nTCPEnabled=1\n[Ports]\nCOM1=" << sim_.Path()
                        << "\n";
  testing_support::TChildProcess tovik({TOVIK_PROGRAM, "--config", config.string(), "--socket",
                                        (dir_.Path() / "tovik.sock").string()});
  PayOnServer("tovik", ListeningPort(tovik, "TCP port "));
}

TEST_F(ZenpaHostTest, BrokenParameterFileIsReportedAndKept) {
  {
    std::ofstream file(dir_.Path() / "zenpa.xml");
    file << "<Root></Root>\n</Extra>\n<More/>";
  }
  const TRunResult run = Host({"operators", "add", "mts", "МТС", "2.5"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Ошибка в XML файле. Строка 2"), std::string::npos) << run.err;
  std::ifstream file(dir_.Path() / "zenpa.xml");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
            "<Root></Root>\n</Extra>\n<More/>");
}

}  // namespace
