#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/paper_tape.h"
#include "emulator/printer_state.h"

namespace emulator {

// The printer without its line: command data in, answer data out. Time (for the printing of
// lines) comes from the clock of its configuration. Not thread-safe.
class TPrinter {
 public:
  // With a tape file name, every printed line is appended to that file too.
  explicit TPrinter(TPrinterConfig config = {}, const std::string& tapeFile = "");

  // Command data (code, then parameters) to answer data (code, result code, answer fields).
  // Never raises and never answers nothing.
  std::string Execute(std::string_view command);
  // Lets the printing move on to the present time.
  void Advance();

  void SetPaperOut(bool out) { state_.mechanism.SetPaperOut(out); }
  void PaperOutAfterLines(int lines) { state_.mechanism.PaperOutAfterLines(lines); }

  const TPrinterState& State() const { return state_; }
  const std::vector<std::string>& Tape() const { return tape_->Lines(); }

 private:
  uint8_t Run(uint8_t code, std::string_view parameters, std::string& fields);

  std::unique_ptr<TPaperTape> tape_;
  TPrinterState state_;
};

}  // namespace emulator
