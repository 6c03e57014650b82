/*
 * Simulates a print head that moves queued lines onto a paper tape at a fixed pace of the given
 * clock, with an optional end of roll. Every public call except Continue runs Advance first, so
 * lines whose time has come are out before anything else changes. headStartMs_ marks when the
 * front line started, and each printed line moves it on by lineTimeMs_. Paper out stops the queue;
 * paper put back with lines still queued needs Continue before printing resumes.
 */
#include "emulator/print_mechanism.h"

namespace emulator {

TPrintMechanism::TPrintMechanism(TPaperTape& tape, int lineTimeMs, common::IClock& clock)
    : tape_(tape), clock_(clock), lineTimeMs_(lineTimeMs > 0 ? lineTimeMs : 0) {}

void TPrintMechanism::Print(const std::vector<std::string>& lines, uint8_t reportMode) {
  if (lines.empty()) return;
  Advance();
  // An idle head times the new lines from now, not from when the previous job ended.
  if (queue_.empty()) headStartMs_ = clock_.NowMs();
  for (const auto& line : lines) queue_.push_back({line, reportMode});
  Advance();
}

void TPrintMechanism::Advance() {
  const int64_t now = clock_.NowMs();
  while (!queue_.empty() && !paperOut_ && !awaitingContinue_) {
    // Example: lineTimeMs_ 40 and a start of 1000 put the first line out at 1040 and the next at
    // 1080.
    if (now < headStartMs_ + lineTimeMs_) break;
    tape_.Add(queue_.front().text);
    queue_.pop_front();
    headStartMs_ += lineTimeMs_;
    // Counting down to zero turns the paper out right after the last line of the roll; at 0 no end
    // is pending.
    if (linesLeftOnRoll_ > 0 && --linesLeftOnRoll_ == 0) paperOut_ = true;
  }
}

uint8_t TPrintMechanism::ReportMode() const {
  return queue_.empty() ? 0 : queue_.front().reportMode;
}

bool TPrintMechanism::DropReport(uint8_t reportMode) {
  Advance();
  if (reportMode == 0 || ReportMode() != reportMode) return false;
  // Removes every queued line of that mode, not only those at the front.
  std::erase_if(queue_, [reportMode](const TLine& line) { return line.reportMode == reportMode; });
  headStartMs_ = clock_.NowMs();
  return true;
}

uint8_t TPrintMechanism::Submode() const {
  if (paperOut_) return queue_.empty() ? kSubmodePaperOut : kSubmodePaperOutPrinting;
  if (awaitingContinue_) return kSubmodeAwaitingContinue;
  if (queue_.empty()) return kSubmodeReady;
  return queue_.front().reportMode != 0 ? kSubmodePrintingLongReport : kSubmodePrinting;
}

void TPrintMechanism::SetPaperOut(bool out) {
  Advance();
  if (out == paperOut_) return;
  paperOut_ = out;
  if (out) {
    linesLeftOnRoll_ = 0;
    return;
  }
  // A job cut short waits for ContinuePrint; an idle printer is simply ready again.
  awaitingContinue_ = !queue_.empty();
}

void TPrintMechanism::PaperOutAfterLines(int lines) {
  Advance();
  linesLeftOnRoll_ = lines > 0 ? lines : 0;
}

bool TPrintMechanism::Continue() {
  if (!awaitingContinue_) return false;
  awaitingContinue_ = false;
  headStartMs_ = clock_.NowMs();
  Advance();
  return true;
}

}  // namespace emulator
