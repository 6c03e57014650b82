#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "emulator/printer_clock.h"
#include "emulator/registers.h"

namespace emulator {

// One fiscalization: the tax inspector's password, the registration and taxpayer numbers, and
// the last shift closed before it.
struct TRegistration {
  uint32_t password = 0;
  int64_t registrationNumber = 0;
  int64_t taxpayerId = 0;
  uint16_t lastShift = 0;
  TDate date;
};

// What a Z report writes: the shift's sums and receipt counts per operation type.
struct TShiftRecord {
  uint16_t number = 0;
  TDate date;
  std::array<int64_t, kOperationTypes> totals{};
  std::array<uint16_t, kOperationTypes> receipts{};
};

// The fiscal memory: written once a record, never changed, erased only by InitFiscalMemory.
struct TFiscalMemory {
  static constexpr int kMaxRegistrations = 16;
  static constexpr int kMaxShifts = 2100;

  // As the printer leaves the factory: its serial number and one fiscalization.
  static TFiscalMemory Factory();

  bool Fiscalized() const { return !registrations.empty(); }
  // The date of the last record of either kind; nullopt when there is none.
  std::optional<TDate> LastRecordDate() const;
  // The number of the last shift written, 0 before the first.
  uint16_t LastShift() const { return shifts.empty() ? 0 : shifts.back().number; }

  std::optional<int64_t> serial;
  std::vector<TRegistration> registrations;
  std::vector<TShiftRecord> shifts;
};

}  // namespace emulator
