#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "emulator/printer_state.h"

namespace emulator {

// A state file that cannot be read or does not hold a printer's state.
class EStateFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What survives a restart, as text: the clock's offset, the shift and an open receipt, the
// registers, the settings, the fiscal memory, the journal's last receipt, the ports, the drawer.
// Graphics, a test run and a dump in progress start afresh.
std::string SaveState(const TPrinterState& state);
// Reads a saved state into a printer that has just started. Raises EStateFile naming the line
// that is wrong; the printer is then half loaded and is dropped by the caller.
void LoadState(const std::string& text, TPrinterState& state);

// The file's content; nullopt when it does not exist. Raises EStateFile when it cannot be read.
std::optional<std::string> ReadStateFile(const std::string& path);
// Replaces the file with the text at once: a temporary file beside it, then a rename, so a
// reader or a crash finds the old state or the new one, never half of one. Raises EStateFile.
void WriteStateFile(const std::string& path, const std::string& text);

}  // namespace emulator
