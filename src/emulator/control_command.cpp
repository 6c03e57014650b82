/*
 * Parses one control-channel line into a command word and an optional number, then calls the
 * matching TFrsim setter. Unknown or malformed lines become "error:" replies instead of
 * exceptions.
 */
#include "emulator/control_command.h"

#include <charconv>
#include <sstream>

#include "emulator/frsim.h"

namespace emulator {

namespace {

constexpr const char* kHelp =
    "commands: paper-out, paper-in, paper-out-after N, nak N, bad-lrc, cut, silent N, "
    "baud B, status, help";

// The one non-negative number after the word, or -1.
int Argument(std::istringstream& words) {
  std::string text;
  std::string extra;
  // A missing number or any extra word gives -1. For example, "nak 3 4" is refused.
  if (!(words >> text) || (words >> extra)) return -1;
  int value = -1;
  // from_chars leaves end short for "12x", so that is refused. "-3" parses, but the value < 0 test
  // rejects it.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return -1;
  return value;
}

bool NoArgument(std::istringstream& words) {
  std::string extra;
  return !(words >> extra);
}

}  // namespace

std::string RunControlCommand(TFrsim& sim, std::string_view line) {
  std::istringstream words{std::string(line)};
  std::string command;
  if (!(words >> command)) return "error: empty command";

  // Checks the argument count first, so "cut 2" changes nothing and returns an error.
  if (command == "paper-out" || command == "paper-in" || command == "bad-lrc" || command == "cut" ||
      command == "status" || command == "help") {
    if (!NoArgument(words)) return "error: " + command + " takes no argument";
    if (command == "paper-out") sim.SetPaperOut(true);
    if (command == "paper-in") sim.SetPaperOut(false);
    if (command == "bad-lrc") sim.CorruptNextAnswerLrc();
    if (command == "cut") sim.CutNextAnswer();
    if (command == "help") return kHelp;
    if (command == "status") {
      return "mode " + std::to_string(sim.Mode()) + " submode " + std::to_string(sim.Submode()) +
             " drawer " + std::to_string(sim.DrawerOpenings());
    }
    return "ok";
  }
  if (command == "paper-out-after" || command == "nak" || command == "silent" ||
      command == "baud") {
    const int value = Argument(words);
    if (value < 0) return "error: " + command + " needs one number";
    if (command == "paper-out-after") sim.PaperOutAfterLines(value);
    if (command == "nak") sim.NakNextFrames(value);
    if (command == "silent") sim.SilentForEnq(value);
    if (command == "baud") {
      // Only the baud change can fail, and its exception becomes the error reply.
      try {
        sim.SetBaudRate(value);
      } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
      }
    }
    return "ok";
  }
  return "error: unknown command " + command + "; " + kHelp;
}

}  // namespace emulator
