#pragma once

#include <cstdint>
#include <string>

#include "emulator/printer_state.h"
#include "emulator/request.h"

namespace emulator {

// The steps of a receipt, printed on the receipt station or, for a slip document, on the slip.

// Opens a receipt of the type (0 sale, 1 buy, 2 return of a sale, 3 return of a buy) and prints
// its header; the first document of a shift opens the shift.
void OpenDocument(TPrinterState& state, uint8_t type, bool onSlip);
// The type of the open receipt; refuses when none is open.
uint8_t OpenReceiptType(const TPrinterState& state);
// Reads a registration (quantity, price, department, four tax groups, text) and registers it as
// an operation of the given type.
void RegisterItem(TPrinterState& state, TRequest& request, uint8_t type);
// A discount or a charge on the whole receipt, or the storno of one.
void AdjustReceipt(TPrinterState& state, int64_t amount, const std::string& text, bool discount,
                   bool storno);

}  // namespace emulator
