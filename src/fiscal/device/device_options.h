#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>

namespace common {
class IClock;
}

namespace fiscal::device {

class TPrinterModels;

// What a device is told at construction, in place of settings it would look up itself.
struct TDeviceOptions {
  // The status request of the print wait: 0 by the model's short-status capability, 1 the short
  // request (10h), 2 the long one (11h).
  int statusCommand = 0;
  // The model list, loaded once by the program and shared by its devices; null: the built-in
  // models.
  std::shared_ptr<const TPrinterModels> models;
  // Every pause of the print wait; null: the system clock. Not owned.
  common::IClock* clock = nullptr;
  // The longest print wait; 0: no limit.
  int64_t printWaitTimeoutMs = 0;
  // A stop request ends the print wait within one poll.
  std::stop_token stop;
};

}  // namespace fiscal::device
