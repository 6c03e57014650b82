#pragma once

#include "emulator/printer_state.h"
#include "emulator/result_codes.h"

namespace emulator {

// Refusals shared by the command groups.
inline void RequireNoDocument(const TPrinterState& state) {
  Require(!state.receiptType, kReceiptIsOpened);
}
// Settings, fiscalization and clearings wait for the shift to be closed.
inline void RequireShiftClosed(const TPrinterState& state) {
  RequireNoDocument(state);
  Require(!state.shiftOpen, kNotSupportedInMode);
}
inline void RequireAdministrator(const TPrinterState& state) {
  Require(state.operatorNumber == kSystemAdministrator, kInvalidPassword);
}

}  // namespace emulator
