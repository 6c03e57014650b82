#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "emulator/paper_tape.h"
#include "emulator/print_mechanism.h"
#include "emulator/registers.h"
#include "emulator/settings_tables.h"

namespace emulator {

// Modes as the printer reports them (the low nibble of the mode byte).
inline constexpr uint8_t kModeShiftOpen = 2;
inline constexpr uint8_t kModeShiftClosed = 4;
inline constexpr uint8_t kModeDocumentOpen = 8;  // the receipt type in the high nibble
inline constexpr uint8_t kModeLongReport = 12;   // while the Z report prints

inline constexpr uint8_t kSystemAdministrator = 30;

// Password to operator number: operators 1 to 28, administrators 29 and 30, and 79, the
// password the suite's own clients use by default, as the system administrator.
std::map<uint32_t, uint8_t> DefaultPasswords();

// The paper of a known model is as wide as the model prints; any other takes 40 characters.
int ModelLineWidth(int model);

struct TPrinterConfig {
  int model = 7;
  std::string name = "frsim";  // UTF-8; GetDeviceMetrics sends it in Windows-1251
  int lineTimeMs = 40;
  std::map<uint32_t, uint8_t> passwords = DefaultPasswords();
  common::IClock* clock = &common::SystemClock();  // printing time and the printer's clock
};

// Everything the command handlers read and change. Not thread-safe.
struct TPrinterState {
  TPrinterState(TPrinterConfig config, TPaperTape& tape)
      : config(std::move(config)),
        lineWidth(ModelLineWidth(this->config.model)),
        mechanism(tape, this->config.lineTimeMs, *this->config.clock) {}

  uint8_t Mode() const;
  // Prints lines; with a long report the printer stays in its report mode until they are out.
  void Print(const std::vector<std::string>& lines, bool longReport = false) {
    mechanism.Print(lines, longReport);
  }
  // The blank lines that end every document.
  std::vector<std::string> DocumentEnd() const;

  TPrinterConfig config;
  int lineWidth;  // characters of the normal font on one line of the paper
  TPrintMechanism mechanism;
  TRegisters registers;
  TSettingsTables tables;
  bool shiftOpen = false;
  std::optional<uint8_t> receiptType;  // set while a receipt is open
  uint8_t operatorNumber = 0;          // of the last command that carried a password
  uint16_t receiptOperations = 0;      // operations registered in the open receipt
};

}  // namespace emulator
