// The control channel and the frsim program as a user runs them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "command_bytes.h"
#include "emulator/control_channel.h"
#include "emulator/control_command.h"
#include "emulator/frsim.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace emulator_test;
using fiscal::device::TFiscalPrinterDevice;
using fiscal::link::ECommunicationError;

constexpr int kPort = 58;

// A host device on the given path.
class Host {
 public:
  // Connects on construction, so each Host is one open link to the emulator for its whole
  // lifetime.
  explicit Host(const std::string& path) : port_(kPort, path) {
    // Room for a frame paced at 9600 baud on a slow (sanitizer) build.
    link_->Connect(115200, 400);
    device_.SetPassword(kAdmin);
  }
  TFiscalPrinterDevice& Device() { return device_; }

 private:
  // Members are built in declaration order: the port first, then the link made from it, then the
  // device made from the link; reordering them would hand each one an unbuilt neighbour.
  fiscal::link::TSerialPort port_;
  std::shared_ptr<fiscal::link::TLocalConnection> link_ =
      std::make_shared<fiscal::link::TLocalConnection>(port_);
  TFiscalPrinterDevice device_{link_};
};

// One control line, the reply it must get, and the outcome of the next host command.
struct TControlCase {
  const char* line;
  const char* reply;
  const char* exchangeError;  // what a Beep from the host meets afterwards; nullptr: success
};

class ControlChannelTest : public ::testing::TestWithParam<TControlCase> {};

TEST_P(ControlChannelTest, CommandReachesThePrinter) {
  const TControlCase& c = GetParam();
  emulator::TFrsimOptions options;
  options.lineTimeMs = 0;
  emulator::TFrsim sim(options);
  testing_support::TTempDir dir;
  const std::string path = (dir.Path() / "fr.ctl").string();
  // The channel listens at path and hands each received line to RunControlCommand on sim, whose
  // reply goes back to the sender.
  emulator::TControlChannel channel(
      path, [&sim](std::string_view line) { return emulator::RunControlCommand(sim, line); });
  Host host(sim.Path());

  EXPECT_EQ(emulator::SendControlCommand(path, c.line), c.reply);
  try {
    // One ordinary host command, code 0x17 with byte 2 and the text x, shows the fault the control
    // line armed, if any.
    host.Device().ExecuteChecked(TCommand(0x17, kAdmin).Byte(2).Text("x"));
    EXPECT_EQ(c.exchangeError, nullptr);
  } catch (const std::exception& error) {
    // ASSERT, so a case that expected success reports the exception text and stops there.
    ASSERT_NE(c.exchangeError, nullptr) << error.what();
    EXPECT_STREQ(error.what(), c.exchangeError);
  }
}

// Three NAKs defeat the host while two do not; three silent turns exhaust its ENQ tries; a bad LRC
// is recovered from. nak and silent take exactly one non-negative number, cut takes none, an empty
// line is refused, and a refused line leaves the next command to succeed.
INSTANTIATE_TEST_SUITE_P(
    Lines, ControlChannelTest,
    ::testing::Values(
        TControlCase{"nak 3", "ok", "Not connected"}, TControlCase{"nak 2", "ok", nullptr},
        TControlCase{"silent 3", "ok", "Not connected, MaxENQCount"},
        TControlCase{"cut", "ok", "Device not connected"}, TControlCase{"bad-lrc", "ok", nullptr},
        TControlCase{"paper-out", "ok", "No receipt paper"},
        TControlCase{"paper-out-after 0", "ok", nullptr}, TControlCase{"baud 9600", "ok", nullptr},
        TControlCase{"status", "mode 4 submode 0 drawer 0", nullptr},
        TControlCase{"nak", "error: nak needs one number", nullptr},
        TControlCase{"silent -1", "error: silent needs one number", nullptr},
        TControlCase{"nak 2 3", "error: nak needs one number", nullptr},
        TControlCase{"cut now", "error: cut takes no argument", nullptr},
        TControlCase{"", "error: empty command", nullptr}));

TEST(ControlCommandTest, PaperCommandsAndUnknownWords) {
  emulator::TFrsim sim;
  // paper-out shows as submode 1 in the status reply; the paper-in line carries spaces and a CR
  // around the word, which must be ignored.
  EXPECT_EQ(emulator::RunControlCommand(sim, "paper-out"), "ok");
  EXPECT_EQ(emulator::RunControlCommand(sim, "status"), "mode 4 submode 1 drawer 0");
  EXPECT_EQ(emulator::RunControlCommand(sim, "  paper-in \r"), "ok");
  EXPECT_EQ(sim.Submode(), emulator::kSubmodeReady);
  // rfind at position 0 tests for a prefix, so more text may follow the command word.
  EXPECT_EQ(emulator::RunControlCommand(sim, "fly").rfind("error: unknown command fly", 0), 0u);
}

// frsim itself, started with the given options.
testing_support::TChildProcess Frsim(std::vector<std::string> options) {
  // The program path goes first, as argv[0].
  options.insert(options.begin(), FRSIM_PROGRAM);
  return testing_support::TChildProcess(options);
}

TEST(ProgramTest, ServesTheLinkWritesTheTapeAndCleansUp) {
  testing_support::TTempDir dir;
  const std::string link = (dir.Path() / "fr0").string();
  const std::string tape = (dir.Path() / "tape.txt").string();
  auto frsim = Frsim({"--link", link, "--tape", tape, "--line-time", "0", "--name", "Тест"});
  // The first output line announces the pseudo-terminal, the link and the control path, which is
  // the link with .ctl appended.
  const std::string started = frsim.ReadLine();
  EXPECT_EQ(started.rfind("frsim: listening on /dev/pts/", 0), 0u) << started;
  EXPECT_NE(started.find("(link " + link + "), control " + link + ".ctl"), std::string::npos);
  // The link path is a symbolic link, not a terminal of its own.
  ASSERT_TRUE(fs::is_symlink(link));
  {
    Host host(link);
    host.Device().ExecuteChecked(TCommand(0x17, kAdmin).Byte(2).Text("Привет"));
    // From the seventh answer byte on, the 0xFC answer holds the --name text in Windows-1251.
    EXPECT_EQ(host.Device().ExecuteChecked(std::string(1, '\xFC')).substr(6),
              common::Utf8ToWin1251("Тест"));
  }
  // With --send, frsim acts as a client of the running one: it prints the reply followed by a
  // newline and exits with 0.
  auto send = Frsim({"--link", link, "--send", "status"});
  EXPECT_EQ(send.ReadAll(), "mode 4 submode 0 drawer 0\n");
  EXPECT_EQ(send.Wait(), 0);

  frsim.Signal(SIGTERM);
  EXPECT_EQ(frsim.Wait(), 0);
  // symlink_status, so a link left dangling after the terminal closes would still count as
  // present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(link + ".ctl")));
  std::ifstream file(tape);
  std::string line;
  std::getline(file, line);
  // The tape holds the printed text in UTF-8, though it travelled to the printer in Windows-1251.
  EXPECT_EQ(line, "Привет");
}

TEST(ProgramTest, AStateFileKeepsTheShiftAndTheRegistersAcrossARestart) {
  testing_support::TTempDir dir;
  const std::string link = (dir.Path() / "fr0").string();
  const std::string state = (dir.Path() / "fr0.state").string();
  const std::vector<std::string> options = {"--link", link, "--state", state, "--line-time", "0"};
  {
    auto frsim = Frsim(options);
    ASSERT_NE(frsim.ReadLine().find("listening"), std::string::npos);
    Host host(link);
    // Cash in 5000, then a sale of quantity 1000 at price 250, paid with 250 cash: register 241
    // must read 5000 + 250 = 5250 after the restart.
    host.Device().CashIn(5000);
    host.Device().OpenReceipt(0);
    host.Device().Sale({1000, 250, 1, 0, 0, 0, 0, ""});
    host.Device().ReceiptClose({250, 0, 0, 0, 0, 0, 0, 0, 0, ""});
    // The restart below sees the shift only if stopping with SIGTERM leaves it in the state file.
    frsim.Signal(SIGTERM);
    EXPECT_EQ(frsim.Wait(), 0);
  }
  auto frsim = Frsim(options);
  ASSERT_NE(frsim.ReadLine().find("listening"), std::string::npos);
  Host host(link);
  // No Z report ran before the restart, so the shift is still open.
  EXPECT_EQ(host.Device().GetLongStatus().Mode, emulator::kModeShiftOpen);
  EXPECT_EQ(host.Device().ReadCashRegister(241), 5250);
  // One receipt was closed before the restart.
  EXPECT_EQ(host.Device().ReadOperatingRegister(144), 1);
  host.Device().PrintZReport();
  frsim.Signal(SIGTERM);
  EXPECT_EQ(frsim.Wait(), 0);
}

TEST(ProgramTest, RefusesAStateFileThatIsNotOne) {
  testing_support::TTempDir dir;
  const std::string state = (dir.Path() / "notes.txt").string();
  // Content that isn't a state file must make frsim exit with 1 without rewriting the file.
  std::ofstream(state) << "shopping list\n";
  auto frsim = Frsim({"--state", state});
  EXPECT_EQ(frsim.Wait(), 1);
  std::ifstream file(state);
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "shopping list");
}

// A model file with one model: its number and its width, the rest as a receipt printer has it.
std::string ModelFile(int id, int width) {
  std::string model = "<ID>" + std::to_string(id) + "</ID><Name>TEST</Name>";
  for (const char* flag :
       {"CapShortEcrStatus",   "CapCoverSensor",    "CapJrnPresent",        "CapJrnEmptySensor",
        "CapJrnNearEndSensor", "CapRecPresent",     "CapRecEmptySensor",    "CapRecNearEndSensor",
        "CapSlpFullSlip",      "CapSlpEmptySensor", "CapSlpFiscalDocument", "CapSlpNearEndSensor",
        "CapSlpPresent",       "CapSetHeader",      "CapSetTrailer",        "CapRecLever",
        "CapJrnLever",         "CapFixedTrailer",   "CapDisableTrailer",    "DisableTrailerField",
        "NumHeaderLines",      "NumTrailerLines",   "StartHeaderLine",      "StartTrailerLine"}) {
    // Every capability and header count is set to 0.
    model += "<" + std::string(flag) + ">0</" + flag + ">";
  }
  model += "<BaudRates>9600;115200</BaudRates><PrintWidth>" + std::to_string(width) +
           "</PrintWidth><CutTypeField>0</CutTypeField><MaxGraphicsWidth>320</MaxGraphicsWidth>"
           "<MaxGraphicsHeight>100</MaxGraphicsHeight><RecFormatEnabledField>0"
           "</RecFormatEnabledField>";
  return "<Root><Models><Model>" + model + "</Model></Models></Root>";
}

TEST(ProgramTest, AModelOfTheModelFilePrintsAtItsWidth) {
  testing_support::TTempDir dir;
  const std::string link = (dir.Path() / "fr0").string();
  const std::string tape = (dir.Path() / "tape.txt").string();
  const std::string models = (dir.Path() / "Models.xml").string();
  // Model 77 with 30 characters a line.
  std::ofstream(models) << ModelFile(77, 30);
  auto frsim = Frsim(
      {"--link", link, "--tape", tape, "--line-time", "0", "--model", "77", "--models", models});
  ASSERT_NE(frsim.ReadLine().find("listening"), std::string::npos);
  {
    Host host(link);
    host.Device().ExecuteChecked(TCommand(0x17, kAdmin).Byte(2).Text(std::string(40, 'w')));
  }
  frsim.Signal(SIGTERM);
  EXPECT_EQ(frsim.Wait(), 0);
  std::ifstream file(tape);
  std::string line;
  std::getline(file, line);
  // The 40-character text comes out on the tape's first line cut to the model's 30 columns.
  EXPECT_EQ(line, std::string(30, 'w'));

  // A models file that doesn't exist is an error, exit code 1.
  auto missing = Frsim({"--models", (dir.Path() / "none.xml").string()});
  EXPECT_EQ(missing.Wait(), 1);
}

TEST(ProgramTest, HelpNamesEveryOption) {
  auto help = Frsim({"--help"});
  const std::string text = help.ReadAll();
  EXPECT_EQ(help.Wait(), 0);
  for (const char* option :
       {"--link", "--device", "--tape", "--slip-tape", "--state", "--model", "--name", "--models",
        "--line-time", "--baud", "--password", "--control", "--send", "--log-dir"}) {
    // Each option only has to appear somewhere in the help text.
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
}

TEST(ProgramTest, RefusesABadPasswordOption) {
  auto frsim = Frsim({"--password", "12=99"});
  EXPECT_EQ(frsim.Wait(), 1);
}

}  // namespace
