#include "emulator/printer_state.h"

#include "fiscal/device/printer_models.h"

namespace emulator {

std::map<uint32_t, uint8_t> DefaultPasswords() {
  std::map<uint32_t, uint8_t> passwords;
  for (uint8_t number = 1; number <= kSystemAdministrator; ++number) passwords[number] = number;
  passwords[79] = kSystemAdministrator;
  return passwords;
}

int ModelLineWidth(int model) {
  constexpr int kDefaultLineWidth = 40;
  for (const auto& info : fiscal::device::BuiltInModels()) {
    if (info.ID == model && info.PrintWidth > 0) return info.PrintWidth;
  }
  return kDefaultLineWidth;
}

uint8_t TPrinterState::Mode() const {
  if (mechanism.PrintingLongReport()) return kModeLongReport;
  if (receiptType) return static_cast<uint8_t>(kModeDocumentOpen | (*receiptType << 4));
  return shiftOpen ? kModeShiftOpen : kModeShiftClosed;
}

std::vector<std::string> TPrinterState::DocumentEnd() const {
  return std::vector<std::string>(
      static_cast<size_t>(tables.IntValue(kSettingsTable, 1, kFeedLinesField)), "");
}

}  // namespace emulator
