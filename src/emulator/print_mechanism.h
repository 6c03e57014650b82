#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/clock.h"
#include "emulator/paper_tape.h"

namespace emulator {

// Submodes as the printer reports them.
inline constexpr uint8_t kSubmodeReady = 0;
inline constexpr uint8_t kSubmodePaperOut = 1;          // ran out while idle
inline constexpr uint8_t kSubmodePaperOutPrinting = 2;  // ran out in the middle of printing
inline constexpr uint8_t kSubmodeAwaitingContinue = 3;  // paper back, ContinuePrint awaited
inline constexpr uint8_t kSubmodePrintingLongReport = 4;
inline constexpr uint8_t kSubmodePrinting = 5;

// The print head and the paper roll: lines wait in a queue and come out one every lineTimeMs of
// the clock it is given onto the tape. Time moves only when Advance is called. Not thread-safe.
class TPrintMechanism {
 public:
  TPrintMechanism(TPaperTape& tape, int lineTimeMs, common::IClock& clock);

  // Queues lines behind those still waiting; the lines of a long report keep the printer in the
  // report's mode (0: not a long report) until they are out.
  void Print(const std::vector<std::string>& lines, uint8_t reportMode = 0);
  // Moves every line whose time has come onto the tape.
  void Advance();

  // Lines are still waiting (printing, or stopped by the paper).
  bool Busy() const { return !queue_.empty(); }
  // The mode of the long report printing now, 0 when none is.
  uint8_t ReportMode() const;
  // Drops the lines of the long report printing now; false when no report of that mode prints.
  bool DropReport(uint8_t reportMode);
  bool PaperOut() const { return paperOut_; }
  uint8_t Submode() const;

  void SetPaperOut(bool out);
  // The roll ends after this many more lines (0 cancels a pending end).
  void PaperOutAfterLines(int lines);
  // Resumes after the paper was put back in the middle of printing; false when not waiting.
  bool Continue();

 private:
  struct TLine {
    std::string text;
    uint8_t reportMode = 0;
  };

  TPaperTape& tape_;
  common::IClock& clock_;
  const int lineTimeMs_;
  std::deque<TLine> queue_;
  int64_t headStartMs_ = 0;  // when the first queued line started printing
  bool paperOut_ = false;
  bool awaitingContinue_ = false;
  int linesLeftOnRoll_ = 0;  // 0: no end of roll is pending
};

}  // namespace emulator
