// frsim: a virtual fiscal printer on a pseudo-terminal or a real tty, until SIGINT or SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "common/log_file.h"
#include "emulator/control_channel.h"
#include "emulator/control_command.h"
#include "emulator/frsim.h"
#include "emulator/model_catalogue.h"
#include "fiscal/device/printer_models.h"
#include "fiscal/device/program_models.h"

namespace {

namespace fs = std::filesystem;

// The link PATH -> pseudo-terminal, there while frsim runs. An old link left by a crashed run is
// replaced; anything else at the path is not touched.
class TLinkName {
 public:
  // symlink_status does not follow the link, so only a link at the path is removed. A file or
  // directory there makes create_symlink raise, which main reports before exiting with code 1.
  TLinkName(const std::string& path, const std::string& target) : path_(path) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path_, error))) fs::remove(path_);
    fs::create_symlink(target, path_);
  }
  // The error code keeps the destructor from raising, even when the link is already gone.
  ~TLinkName() {
    std::error_code error;
    fs::remove(path_, error);
  }
  TLinkName(const TLinkName&) = delete;
  TLinkName& operator=(const TLinkName&) = delete;

 private:
  fs::path path_;
};

// "PASSWORD=OPERATOR", e.g. 1234=5.
bool ParsePassword(const std::string& text, uint32_t& password, uint8_t& number) {
  unsigned long value = 0;
  unsigned operatorNumber = 0;
  char extra = 0;
  // The trailing %c makes sscanf return 3 when anything follows the operator number, so 1234=5x is
  // refused while 1234=5 gives password 1234, operator 5.
  if (std::sscanf(text.c_str(), "%lu=%u%c", &value, &operatorNumber, &extra) != 2) return false;
  // The bound keeps the password within 32 bits before the cast.
  if (value > 0xFFFFFFFFul || operatorNumber < 1 || operatorNumber > 30) return false;
  password = static_cast<uint32_t>(value);
  number = static_cast<uint8_t>(operatorNumber);
  return true;
}

// Returns the number of the first of the blocked signals that arrives.
int WaitForStopSignal(const sigset_t& signals) {
  int signal = 0;
  sigwait(&signals, &signal);
  return signal;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "frsim: a virtual fiscal printer. It answers the printer's command set on the printer's "
      "side of the serial link protocol, keeps a paper tape of what it prints, and takes faults "
      "on demand through a control socket. Runs until SIGINT or SIGTERM."};
  emulator::TFrsimOptions options;
  std::string linkPath;
  std::string controlPath;
  std::string logDir;
  std::string send;
  std::string modelFile;
  std::vector<std::string> passwords;
  auto* link = app.add_option("--link", linkPath,
                              "Create a pseudo-terminal and make PATH a symbolic link to it "
                              "(removed on exit)")
                   ->type_name("PATH");
  auto* device = app.add_option("--device", options.devicePath,
                                "Serve this real tty (e.g. /dev/ttyUSB0) instead of a "
                                "pseudo-terminal")
                     ->type_name("TTY");
  // CLI11 then refuses a command line that gives both a link and a device.
  link->excludes(device);
  app.add_option("--tape", options.tapeFile,
                 "Append every line printed on the receipt station to FILE, as UTF-8 text")
      ->type_name("FILE");
  app.add_option("--slip-tape", options.slipTapeFile,
                 "Append every line printed on the slip station (models with one) to FILE")
      ->type_name("FILE");
  app.add_option("--state", options.stateFile,
                 "Keep registers, shift, receipt, fiscal memory, journal, settings and clock in "
                 "FILE across runs: read at start when it exists, rewritten after every change")
      ->type_name("FILE");
  app.add_option("--model", options.model,
                 "Model number reported by GetDeviceMetrics (FCh); the paper is as wide as the "
                 "model list says (40 characters for a number it does not know). 64: frsim's "
                 "model with a slip station")
      ->type_name("N")
      ->capture_default_str()
      ->check(CLI::Range(0, 255));
  app.add_option("--models", modelFile,
                 "Model list (Models.xml) to look --model up in, beside the built-in models "
                 "(default: the Models.xml the installation finds)")
      ->type_name("PATH");
  app.add_option("--name", options.name, "Device name reported by GetDeviceMetrics (FCh)")
      ->type_name("TEXT")
      ->capture_default_str();
  app.add_option("--line-time", options.lineTimeMs, "Milliseconds to print one line (0: at once)")
      ->type_name("MS")
      ->capture_default_str()
      ->check(CLI::Range(0, 10000));
  app.add_option("--baud", options.baudRate,
                 "Pseudo-terminal: pace the bytes like a line of this many bits per second "
                 "(0: no pacing). Real tty: set its speed (0: keep it)")
      ->type_name("BAUD")
      ->capture_default_str()
      ->check(CLI::Range(0, 4000000));
  app.add_option("--password", passwords,
                 "Accept PASSWORD=OPERATOR as well (operator 1..30); may be repeated. By "
                 "default operators 1-28, administrators 29 and 30, and 79 (as 30)")
      ->type_name("PASSWORD=OPERATOR");
  app.add_option("--control", controlPath,
                 "Unix socket for fault commands (default: the --link PATH with .ctl "
                 "appended); see --send")
      ->type_name("PATH");
  app.add_option("--send", send,
                 "Send one COMMAND to the running frsim at --control and print its reply: "
                 "paper-out, paper-in, paper-out-after N, nak N, bad-lrc, cut, silent N, "
                 "baud B, status, help")
      ->type_name("COMMAND");
  app.add_option("--log-dir", logDir,
                 "Write a daily log with the byte traffic and the commands into DIR")
      ->type_name("DIR");
  // Returns from main on a bad command line or after --help.
  CLI11_PARSE(app, argc, argv);

  // For example, --link /tmp/fr gives the socket /tmp/fr.ctl; with neither option no control
  // channel is made.
  if (controlPath.empty() && !linkPath.empty()) controlPath = linkPath + ".ctl";

  try {
    // Client mode: the emulator is not started, and the exit code is 1 when the reply begins with
    // error, a prefix test by rfind at position 0.
    if (!send.empty()) {
      if (controlPath.empty()) throw std::runtime_error("--send needs --control or --link");
      const std::string reply = emulator::SendControlCommand(controlPath, send);
      std::cout << reply << std::endl;
      return reply.rfind("error", 0) == 0 ? 1 : 0;
    }
    // A password given twice keeps the operator of its last occurrence.
    for (const auto& text : passwords) {
      uint32_t password = 0;
      uint8_t number = 0;
      if (!ParsePassword(text, password, number)) {
        throw std::runtime_error("--password wants PASSWORD=OPERATOR, not " + text);
      }
      options.passwords[password] = number;
    }
    // Logging is on only with --log-dir, and options.log is set with it so the emulator logs as
    // well.
    if (!logDir.empty()) {
      common::Log().SetDirectory(logDir);
      common::Log().SetEnabled(true);
      options.log = true;
    }
    options.models = fiscal::device::LoadProgramModels(modelFile);
    // An unknown model is only a warning; kSlipModel is frsim's own model and needs no entry in
    // the list.
    if (options.models->Find(options.model) == nullptr && options.model != emulator::kSlipModel) {
      std::cerr << "frsim: model " << options.model
                << " is not in the model list; it prints 40 characters a line" << std::endl;
    }

    // Blocked before any thread starts, so only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    emulator::TFrsim sim(options);
    std::optional<TLinkName> linkName;
    // Made after the emulator so that the link's target, sim.Path(), exists.
    if (!linkPath.empty()) linkName.emplace(linkPath, sim.Path());
    // Declared after sim and the link, the control channel is destroyed first, so its handler,
    // which holds sim by reference, never runs on a destroyed sim.
    std::unique_ptr<emulator::TControlChannel> control;
    if (!controlPath.empty()) {
      control = std::make_unique<emulator::TControlChannel>(
          controlPath,
          [&sim](std::string_view line) { return emulator::RunControlCommand(sim, line); });
    }

    std::string where = "frsim: listening on " + sim.Path();
    if (!linkPath.empty()) where += " (link " + linkPath + ")";
    if (control) where += ", control " + controlPath;
    std::cout << where << std::endl;
    common::Log().Info(where);

    // The main thread waits here. Leaving the try block then destroys the control channel, the
    // link and the emulator, in that order.
    const int signal = WaitForStopSignal(stopSignals);
    // Only these two signals are in the set, so anything but SIGINT is SIGTERM.
    common::Log().Info(std::string("frsim: stopped by ") +
                       (signal == SIGINT ? "SIGINT" : "SIGTERM"));
  } catch (const std::exception& error) {
    // Any failure, from a bad --password to a link or socket that cannot be made, ends frsim with
    // code 1 after one line on stderr.
    std::cerr << "frsim: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
