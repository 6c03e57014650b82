/*
 * Builds the printer state from its configuration and gives the command handlers shared helpers:
 * the mode byte, the routing of printed lines, and the header, trailer and feed lines of
 * documents. The model is looked up from the configuration, and the line width and graphics buffer
 * come from it, so config and model must be declared before the members built from them. Print
 * sends lines to the slip tape or through the print mechanism, and also keeps an open receipt's
 * lines for its copy.
 */
#include "emulator/printer_state.h"

#include "emulator/model_catalogue.h"
#include "emulator/print_format.h"
#include "fiscal/device/port_codes.h"

namespace emulator {

std::map<uint32_t, uint8_t> DefaultPasswords() {
  std::map<uint32_t, uint8_t> passwords;
  for (uint8_t number = 1; number <= kSystemAdministrator; ++number) passwords[number] = number;
  // Added after the loop, so it maps one more password to the same operator number 30.
  passwords[79] = kSystemAdministrator;
  return passwords;
}

TPrinterState::TPrinterState(TPrinterConfig configuration, TPaperTape& tape,
                             TPaperTape& slipTapeOut)
    : config(std::move(configuration)),
      model(FindModelInfo(config.model, config.models.get())),
      lineWidth(LineWidth(model)),
      mechanism(tape, config.lineTimeMs, *config.clock),
      slipTape(slipTapeOut),
      clock(*config.clock),
      graphics(model.MaxGraphicsHeight > 0 ? model.MaxGraphicsHeight : 255, std::string(40, '\0')) {
  ports[kServedPort].baudCode = fiscal::device::BaudRateToCode(config.baudRate);
}

uint8_t TPrinterState::Mode() const {
  if (const uint8_t reportMode = mechanism.ReportMode()) return reportMode;
  // A printing long report outranks every other mode, and an open receipt comes before a pending
  // date. Example: receipt type 2 gives 8 | 0x20 = 0x28.
  if (receiptType) return static_cast<uint8_t>(kModeDocumentOpen | (*receiptType << 4));
  if (clock.PendingDate()) return kModeAwaitingDate;
  if (testRunning) return kModeTestRun;
  return shiftOpen ? kModeShiftOpen : kModeShiftClosed;
}

void TPrinterState::Print(const std::vector<std::string>& lines, uint8_t reportMode) {
  if (receiptType) receiptLines.insert(receiptLines.end(), lines.begin(), lines.end());
  if (slipDocument) {
    // Slip lines go onto the slip tape at once, without the mechanism's pacing or paper checks.
    for (const auto& line : lines) slipTape.Add(line);
    return;
  }
  mechanism.Print(lines, reportMode);
}

std::vector<std::string> TPrinterState::DocumentEnd() const {
  // One empty string per feed line, so a setting of 4 gives four blank lines.
  return std::vector<std::string>(
      static_cast<size_t>(tables.IntValue(kSettingsTable, 1, kFeedLinesField)), "");
}

namespace {

std::vector<std::string> TextRows(const TPrinterState& state, uint8_t table) {
  std::vector<std::string> lines;
  // Only column 1 of each row is read; empty rows are skipped, not printed as blank lines.
  for (uint16_t row = 1; row <= state.tables.Table(table)->rows; ++row) {
    const std::string text = state.tables.TextValue(table, row, 1);
    if (!text.empty()) lines.push_back(CenterLine(text, state.lineWidth));
  }
  return lines;
}

}  // namespace

std::vector<std::string> TPrinterState::HeaderLines() const {
  return TextRows(*this, kHeaderTable);
}

std::vector<std::string> TPrinterState::TrailerLines() const {
  return TextRows(*this, kTrailerTable);
}

}  // namespace emulator
