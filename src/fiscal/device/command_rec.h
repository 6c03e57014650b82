#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "fiscal/link/printer_connection.h"

namespace fiscal::device {

using link::ECommunicationError;

// The printer refused a command; the message is the text of its result code.
class EFiscalPrinterException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The record of one exchange.
struct TCommandRec {
  uint8_t Code = 0;
  std::string TxData;  // the complete frame
  std::string RxData;  // the raw answer frame, then the answer data after the result code
  uint8_t ResultCode = 0;
  bool Repeat = false;
  int32_t Timeout = 10000;
};

class TFiscalPrinterDevice;

// Called after every exchange; setting Repeat in the record makes the exchange run again.
using TCommandEvent = std::function<void(TFiscalPrinterDevice&, TCommandRec&)>;

}  // namespace fiscal::device
