#pragma once

#include <string>
#include <vector>

#include "payment/tallix/tallix46.h"

namespace payment::core {
class TDriver;
}

namespace payment::tallix {

// The printing operations of the payment driver on a fiscal driver: the device checks, the
// building of the slip lines and their printing. They raise; the documents below catch.
class TSlipPrinter {
 public:
  // The longest WaitReady waits while the printer prints, and how often in a row it may ask the
  // printer to continue after paper was put back.
  static constexpr int64_t kReadyLimitMs = 300000;
  static constexpr int kMaxContinues = 5;

  TSlipPrinter(core::TDriver& driver, ITallix46& fiscal) : driver_(driver), fiscal_(fiscal) {}

  // Raises EDriverError with the code and "<code>, <fiscal driver's text>" for a non-zero code.
  void CheckDriverCode(int32_t code);
  // The printer must be in mode 2 or 4 and not out of paper; EDriverError -1 otherwise.
  void PreCheck();
  // Returns once the printer may print; waits in steps of 1000 ms while it prints.
  void WaitReady();
  // The characters a slip line holds: the printer's width less the margin on both sides.
  void LineWidth();
  void AddLine(const std::string& text);
  void AddCentered(const std::string& text);
  // An empty line, then the block's lines without margin; nothing for an empty block.
  void AddText(const std::string& block);
  // Prints lines[start..]; start follows the last line printed, so printing can resume there.
  void PrintLines(const std::vector<std::string>& lines, size_t& start);
  // Feeds the paper past the knife when the printer needs it and cuts.
  void FinishSlip();

 private:
  core::TDriver& driver_;
  ITallix46& fiscal_;
};

// The device check before a payment; sets the driver's result and returns its code.
int32_t PreCheck(core::TDriver& driver, ITallix46& fiscal);
// The slip the customer signs; asks itself whether to retry; in test mode prints nothing.
int32_t PrintSlip(core::TDriver& driver, ITallix46& fiscal);
// The fiscal receipt of the payment; asks itself whether to retry; in test mode prints nothing.
int32_t PrintReceipt(core::TDriver& driver, ITallix46& fiscal);

}  // namespace payment::tallix
