#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "emulator/fiscal_memory.h"
#include "emulator/paper_tape.h"
#include "emulator/print_mechanism.h"
#include "emulator/printer_clock.h"
#include "emulator/registers.h"
#include "emulator/settings_tables.h"
#include "fiscal/device/model_info.h"
#include "fiscal/device/printer_models.h"

namespace emulator {

// Modes as the printer reports them (the low nibble of the mode byte).
inline constexpr uint8_t kModeShiftOpen = 2;
inline constexpr uint8_t kModeShiftClosed = 4;
inline constexpr uint8_t kModeAwaitingDate = 6;  // a new date waits for ConfirmDate
inline constexpr uint8_t kModeDocumentOpen = 8;  // the receipt type in the high nibble
inline constexpr uint8_t kModeTestRun = 10;
inline constexpr uint8_t kModeFiscalReport = 11;  // a fiscal memory or journal report prints
inline constexpr uint8_t kModeLongReport = 12;    // while the Z report prints

inline constexpr uint8_t kSystemAdministrator = 30;

// Ports 0 and 1; the host is on port 0.
inline constexpr int kPorts = 2;
inline constexpr uint8_t kServedPort = 0;

// Password to operator number: operators 1 to 28, administrators 29 and 30, and 79, the
// password the suite's own clients use by default, as the system administrator.
std::map<uint32_t, uint8_t> DefaultPasswords();

struct TPrinterConfig {
  int model = 7;
  std::string name = "frsim";  // UTF-8; GetDeviceMetrics sends it in Windows-1251
  int lineTimeMs = 40;
  std::map<uint32_t, uint8_t> passwords = DefaultPasswords();
  common::IClock* clock = &common::SystemClock();  // printing time and the printer's clock
  // Where the model number is looked up first (a model file); null: built-in models only.
  std::shared_ptr<const fiscal::device::TPrinterModels> models = nullptr;
  int baudRate = 115200;  // the speed of the served port that GetPortParams reports at start
};

struct TPortSettings {
  uint8_t baudCode = 6;
  uint8_t timeoutCode = 100;
};

// The last receipt the electronic journal took: what its status reports.
struct TJournalDocument {
  int64_t total = 0;
  TDateTime time;
  uint16_t number = 0;
  uint8_t type = 0;
};

// Everything the command handlers read and change. Not thread-safe.
struct TPrinterState {
  TPrinterState(TPrinterConfig config, TPaperTape& tape, TPaperTape& slipTape);

  uint8_t Mode() const;
  // Prints lines on the receipt station, or on the slip while a slip document is open; a long
  // report (its mode given) keeps the printer in that mode until its lines are out. The lines of
  // an open receipt are kept for its copy.
  void Print(const std::vector<std::string>& lines, uint8_t reportMode = 0);
  // The blank lines that end every document.
  std::vector<std::string> DocumentEnd() const;
  // The header lines (table 3) and the trailer lines (table 4) that are not empty, centred.
  std::vector<std::string> HeaderLines() const;
  std::vector<std::string> TrailerLines() const;
  bool HasSlipStation() const { return model.CapSlpPresent; }

  TPrinterConfig config;
  fiscal::device::TModelInfo model;
  int lineWidth;  // characters of the normal font on one line of the paper
  TPrintMechanism mechanism;
  TPaperTape& slipTape;
  TPrinterClock clock;
  TRegisters registers;
  TSettingsTables tables;
  TFiscalMemory fiscalMemory = TFiscalMemory::Factory();
  bool shiftOpen = false;
  std::optional<uint8_t> receiptType;     // set while a receipt is open
  bool slipDocument = false;              // the open receipt prints on the slip
  uint8_t operatorNumber = 0;             // of the last command that carried a password
  uint16_t receiptOperations = 0;         // operations registered in the open receipt
  std::vector<std::string> receiptLines;  // printed so far by the open receipt
  std::vector<std::string> lastReceipt;   // the last closed receipt, for its copy
  TJournalDocument lastDocument;
  std::array<TPortSettings, kPorts> ports{};
  std::optional<int> newLineBaudRate;  // for the served port, once the answer is out
  uint32_t drawerOpenings = 0;
  bool twoDecimals = true;  // the decimal point of sums
  bool testRunning = false;
  std::vector<std::string> graphics;       // loaded graphics lines, 40 bytes each
  uint16_t dumpBlock = 0;                  // the next block GetDumpBlock sends
  std::vector<std::string> journalReport;  // the lines SendCommandB3 hands out, next first
};

}  // namespace emulator
