#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/paper_tape.h"
#include "emulator/printer_state.h"

namespace emulator {

// Files a printer keeps; an empty name keeps nothing in a file.
struct TPrinterFiles {
  std::string tape;      // every line printed on the receipt station is appended
  std::string slipTape;  // every line printed on the slip station is appended
  std::string state;     // read at start when it exists, rewritten after every change
};

// The printer without its line: command data in, answer data out. Time (for the printing of
// lines) comes from the clock of its configuration. Not thread-safe.
class TPrinter {
 public:
  // Raises std::runtime_error when a file cannot be opened, or EStateFile when the state file
  // cannot be read or holds no printer's state (the file is left as it is).
  explicit TPrinter(TPrinterConfig config = {}, const TPrinterFiles& files = {});

  // Command data (code, then parameters) to answer data (code, result code, answer fields).
  // Never raises and never answers nothing.
  std::string Execute(std::string_view command);
  // Lets the printing move on to the present time.
  void Advance();

  void SetPaperOut(bool out) { state_.mechanism.SetPaperOut(out); }
  void PaperOutAfterLines(int lines) { state_.mechanism.PaperOutAfterLines(lines); }

  const TPrinterState& State() const { return state_; }
  const std::vector<std::string>& Tape() const { return tape_->Lines(); }
  const std::vector<std::string>& SlipTape() const { return slipTape_->Lines(); }
  // The speed the host's port was given by the last command, once: it takes effect after the
  // answer has gone out.
  std::optional<int> TakeNewLineBaudRate();

 private:
  uint8_t Run(uint8_t code, std::string_view parameters, std::string& fields);
  void SaveStateIfChanged();

  std::unique_ptr<TPaperTape> tape_;
  std::unique_ptr<TPaperTape> slipTape_;
  TPrinterState state_;
  std::string stateFile_;
  std::string savedState_;  // as the state file holds it
};

}  // namespace emulator
