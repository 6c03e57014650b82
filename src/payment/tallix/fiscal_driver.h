#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "payment/tallix/tallix46.h"

namespace common {
class IClock;
}

namespace payment::tallix {

struct TFiscalDriverOptions {
  int32_t baudRate = 115200;
  // The serial port's byte time-out.
  int32_t timeoutMs = 500;
  // The operator password until the payment driver writes its own (OperatorPassword).
  int32_t password = 30;
  // The longest wait for a printer still printing the previous line.
  int64_t printWaitLimitMs = 60000;
  // The pauses of that wait; null: the system clock. Not owned.
  common::IClock* clock = nullptr;
};

// Our fiscal driver on a printer reached as the address says:
//   local:DEVICE              a serial port, say local:/dev/ttyUSB0
//   lumora:HOST:PORT:COM      the printer on COM<COM> of a Lumora print server
//   tovik:HOST:PORT:COM       the printer on COM<COM> of a Tovik FR server (its TCP transport)
// Raises std::invalid_argument for another address and what the link raises when the server
// cannot be reached; a local port opens at the first operation.
std::unique_ptr<ITallix46> OpenFiscalDriver(const std::string& address,
                                            const TFiscalDriverOptions& options = {});

}  // namespace payment::tallix
