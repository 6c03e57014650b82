// frctl as a user runs it: a separate program on a virtual printer, directly or through lumora.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "emulator/frsim.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunProgram;
using testing_support::TRunResult;

// gtest builds a new fixture for each test, so every test starts with a fresh simulator made from
// these options, with its own tape and tables.
emulator::TFrsimOptions SimOptions() {
  emulator::TFrsimOptions options;
  options.lineTimeMs = 0;
  options.model = 252;  // SOVIN: 24 characters a line
  return options;
}

class FrctlTest : public ::testing::Test {
 protected:
  // frctl with the link options of the test, then the command.
  TRunResult Frctl(std::vector<std::string> command) {
    // Each call is a separate frctl process. Because link_ goes before the command, tests switch
    // between a device and a server by changing link_ alone.
    std::vector<std::string> args = {FRCTL_PATH};
    args.insert(args.end(), link_.begin(), link_.end());
    args.insert(args.end(), command.begin(), command.end());
    return RunProgram(args);
  }

  void ExpectPrinterWorks() {
    const TRunResult status = Frctl({"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_NE(status.out.find("Mode:          4 (shift closed)\n"), std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("Operator:      30\n"), std::string::npos);

    const TRunResult print = Frctl({"print", "Добрый день, уважаемый покупатель\nКасса 1"});
    EXPECT_EQ(print.exitCode, 0) << print.err;
    // At 24 characters a line the first line breaks mid-word. "Добрый день, уважаемый п" is
    // exactly 24 characters, the rest of the word follows, and the line feed in the text puts
    // "Касса 1" on its own line.
    EXPECT_EQ(sim_.Tape(),
              (std::vector<std::string>{"Добрый день, уважаемый п", "окупатель", "Касса 1"}));

    // The written value is read back by a separate frctl process, so it must have been kept by the
    // printer, whether it is reached directly or through lumora.
    EXPECT_EQ(Frctl({"read-table", "2", "1", "1"}).out, "Оператор 1\n");
    EXPECT_EQ(Frctl({"write-table", "2", "1", "1", "Кассир Петрова"}).exitCode, 0);
    EXPECT_EQ(Frctl({"read-table", "2", "1", "1"}).out, "Кассир Петрова\n");
    EXPECT_EQ(Frctl({"read-table", "1", "1", "3"}).out, "100\n");
  }

  emulator::TFrsim sim_{SimOptions()};
  // This must stay declared after sim_: members are built in declaration order, and this line
  // reads sim_.Path().
  std::vector<std::string> link_ = {"--device", sim_.Path()};
};

TEST_F(FrctlTest, StatusPrintAndTablesOnALocalLine) { ExpectPrinterWorks(); }

TEST_F(FrctlTest, ModelUsesTheListBesideTheProgram) {
  const TRunResult model = Frctl({"model"});
  EXPECT_EQ(model.exitCode, 0) << model.err;
  // No --models option is given here, so these values come from the list frctl finds without one.
  for (const char* line : {"Device:        frsim\n", "  ID: 252\n", "  Name: SOVIN\n",
                           "  PrintWidth: 24\n", "  CapPartialCut: True\n"}) {
    EXPECT_NE(model.out.find(line), std::string::npos) << line << model.out;
  }
}

TEST_F(FrctlTest, ReportsPrint) {
  const TRunResult x = Frctl({"xreport"});
  EXPECT_EQ(x.exitCode, 0) << x.err;
  EXPECT_FALSE(sim_.Tape().empty());
}

TEST_F(FrctlTest, FailuresGoToStandardErrorWithAnExitCode) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"--password", "99", "status"}, 1, "frctl: Invalid password\n"},
      {{"write-table", "1", "1", "3", "abc"}, 1, "frctl: 'abc' is not a valid integer value\n"},
      {{"write-table", "1", "1", "3", "5"}, 1, "frctl: Incorrect command parameters\n"},
      {{"zreport"}, 1, "frctl: Day is closed. Command is invalid\n"},
  };
  for (const auto& c : cases) {
    const TRunResult result = Frctl(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back();
    EXPECT_EQ(result.err, c.err);
  }
  // Without --device or --server frctl exits with 2, and only that code is checked.
  const TRunResult noLink = RunProgram({FRCTL_PATH, "status"});
  EXPECT_EQ(noLink.exitCode, 2);
  testing_support::TTempDir dir;
  // A name inside a fresh directory cannot exist yet, so this gives a missing path the test can
  // rely on.
  const std::string missing = (dir.Path() / "none").string();
  const TRunResult noDevice = RunProgram({FRCTL_PATH, "--device", missing, "status"});
  EXPECT_EQ(noDevice.exitCode, 1);
  EXPECT_EQ(noDevice.err, "frctl: Cannot open port: " + missing + ": No such file or directory\n");
  // /dev/null opens but is not a terminal, which reaches the check on the port type.
  const TRunResult notATerminal = RunProgram({FRCTL_PATH, "--device", "/dev/null", "status"});
  EXPECT_EQ(notATerminal.err,
            "frctl: Port is PST_UNSPECIFIED. Only RS232 ports supported: /dev/null is not a "
            "terminal\n");
  // The port part 'abc' is not a number, so frctl fails on the option itself.
  const TRunResult badServer =
      RunProgram({FRCTL_PATH, "--server", "127.0.0.1:abc", "--com", "1", "status"});
  EXPECT_EQ(badServer.exitCode, 1);
  EXPECT_EQ(badServer.err,
            "frctl: --server needs HOST:PORT with a port number from 1 to 65535, not "
            "'127.0.0.1:abc'\n");
  // The device is valid here, so the failure can only come from the missing models file.
  const TRunResult noModels =
      RunProgram({FRCTL_PATH, "--device", sim_.Path(), "--models", missing, "model"});
  EXPECT_EQ(noModels.exitCode, 1);
  EXPECT_EQ(noModels.err, "frctl: Model file not found: " + missing + "\n");
}

TEST_F(FrctlTest, ModelsOptionNamesTheList) {
  testing_support::TTempDir dir;
  const auto file = dir.Path() / "shop-models.xml";
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before frctl reads it.
  std::ofstream(file) << R"(<?xml version="1.0"?>
<Root><Models><Model>
<ID>252</ID><Name>Kiosk printer</Name><CapShortEcrStatus>0</CapShortEcrStatus>
<CapCoverSensor>0</CapCoverSensor><CapJrnPresent>0</CapJrnPresent>
<CapJrnEmptySensor>0</CapJrnEmptySensor>
<CapJrnNearEndSensor>0</CapJrnNearEndSensor><CapRecPresent>0</CapRecPresent>
<CapRecEmptySensor>0</CapRecEmptySensor>
<CapRecNearEndSensor>0</CapRecNearEndSensor><CapSlpFullSlip>0</CapSlpFullSlip>
<CapSlpEmptySensor>0</CapSlpEmptySensor>
<CapSlpFiscalDocument>0</CapSlpFiscalDocument>
<CapSlpNearEndSensor>0</CapSlpNearEndSensor><CapSlpPresent>0</CapSlpPresent>
<CapSetHeader>0</CapSetHeader><CapSetTrailer>0</CapSetTrailer>
<CapRecLever>0</CapRecLever><CapJrnLever>0</CapJrnLever>
<CapFixedTrailer>0</CapFixedTrailer><CapDisableTrailer>0</CapDisableTrailer>
<DisableTrailerField>0</DisableTrailerField><NumHeaderLines>0</NumHeaderLines>
<NumTrailerLines>0</NumTrailerLines><StartHeaderLine>0</StartHeaderLine>
<StartTrailerLine>0</StartTrailerLine><BaudRates>9600;115200</BaudRates>
<PrintWidth>30</PrintWidth><CutTypeField>0</CutTypeField>
<MaxGraphicsWidth>0</MaxGraphicsWidth><MaxGraphicsHeight>0</MaxGraphicsHeight>
<RecFormatEnabledField>0</RecFormatEnabledField>
</Model></Models></Root>)";
  const TRunResult model = Frctl({"--models", file.string(), "model"});
  EXPECT_EQ(model.exitCode, 0) << model.err;
  EXPECT_NE(model.out.find("  Name: Kiosk printer\n"), std::string::npos) << model.out;
}

// The same printer shared by a print server on COM5.
class FrctlServerTest : public FrctlTest {
 protected:
  // Runs lumora as a child process with COM5 mapped to the simulator. The config sets TCPPort=0,
  // so the port the server uses is read from its first output line.
  FrctlServerTest() {
    const auto config = dir_.Path() / "lumora.ini";
    std::ofstream(config) << "[Params]\nTCPPort=0\n[Ports]\nCOM5=" << sim_.Path() << "\n";
    server_ = std::make_unique<testing_support::TChildProcess>(
        std::vector<std::string>{LUMORA_PATH, "--headless", "--config", config.string()});
    // With a line feed as the text, ReadUntil returns the first full line, or an empty string
    // after 10 seconds.
    const std::string banner = server_->ReadUntil("\n", 10000);
    const auto at = banner.find("TCP port ");
    EXPECT_NE(at, std::string::npos) << banner;
    // stoi reads the digits after "TCP port ", so "...TCP port 40123..." gives "40123". Without
    // that text port_ becomes "0", and the failure has already been reported above.
    port_ = at == std::string::npos ? "0" : std::to_string(std::stoi(banner.substr(at + 9)));
    link_ = {"--server", "127.0.0.1:" + port_, "--com", "5"};
  }

  // dir_ is declared before server_, so server_'s destructor stops lumora before its config
  // directory is removed. The simulator is a base member and outlives both.
  testing_support::TTempDir dir_;
  std::unique_ptr<testing_support::TChildProcess> server_;
  std::string port_;
};

TEST_F(FrctlServerTest, StatusPrintAndTablesThroughLumora) { ExpectPrinterWorks(); }

TEST_F(FrctlServerTest, ServerFailuresCarryTheReply) {
  const TRunResult refused = Frctl({"--password", "99", "status"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "frctl: Invalid password\n");

  // rfind at position 0 works as a starts-with test: only the prefix "frctl: 2" is fixed, not the
  // rest of the server's message.
  link_ = {"--server", "127.0.0.1:" + port_, "--com", "9"};  // nothing behind COM9
  const TRunResult noPort = Frctl({"status"});
  EXPECT_EQ(noPort.exitCode, 1);
  EXPECT_EQ(noPort.err.rfind("frctl: 2", 0), 0u) << noPort.err;
}

}  // namespace
