/*
 * Drives the fiscal driver for the payment documents. The check methods turn non-zero result codes
 * and wrong modes into exceptions, and WaitReady polls the submode until printing may go on. The
 * Add methods append lines, with or without the margin, to the driver's slip line list. LineWidth
 * must run before AddCentered, because centring reads the width that LineWidth stores in the
 * driver. PrintLines and FinishSlip then send the list to station A and cut the paper.
 */
#include "payment/tallix/slip_printer.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "common/driver_error.h"
#include "payment/core/driver.h"
#include "payment/core/texts.h"

namespace payment::tallix {

namespace {

constexpr int32_t kWrongMode = -1;
constexpr int kDefaultPrinterWidth = 36;
constexpr int64_t kPollStepMs = 1000;

// Characters, not bytes, of a UTF-8 text.
int Length(const std::string& text) {
  int length = 0;
  // Counts every byte that is not a continuation byte 10xxxxxx, so "Руб", which is six bytes,
  // counts as 3.
  for (char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return length;
}

// The lines of a block split at CR LF or LF; a line break at its end starts no further line.
std::vector<std::string> SplitLines(const std::string& block) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    size_t stop = end;
    // A CR before the LF is dropped, so "a\r\nb\n" gives a and b, and "\n\n" gives two empty
    // lines.
    if (stop > start && block[stop - 1] == '\r') --stop;
    lines.push_back(block.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

void TSlipPrinter::CheckDriverCode(int32_t code) {
  if (code == 0) return;
  throw common::EDriverError(code, std::to_string(code) + ", " + fiscal_.ResultCodeText());
}

void TSlipPrinter::PreCheck() {
  CheckDriverCode(fiscal_.ReadStatus());
  const int32_t submode = fiscal_.Submode();
  // The submode is checked before the mode, so a printer in submode 1 or 2 raises kBadSubmode
  // whatever its mode.
  if (submode == 1 || submode == 2) {
    throw common::EDriverError(
        kWrongMode,
        core::FillText(core::kBadSubmode, {std::to_string(submode), fiscal_.SubmodeText()}));
  }
  const int32_t mode = fiscal_.Mode();
  if (mode == 2 || mode == 4) return;
  throw common::EDriverError(
      kWrongMode, core::FillText(core::kBadMode, {std::to_string(mode), fiscal_.ModeText()}));
}

void TSlipPrinter::WaitReady() {
  common::IClock& clock = driver_.Clock();
  const int64_t startMs = clock.NowMs();
  int continues = 0;
  for (;;) {
    CheckDriverCode(fiscal_.ReadStatus());
    // Submode 0 and unknown submodes return, and 1 and 2 raise their text. Submode 3 is continued,
    // and the sixth time within one call raises. Submodes 4 and 5 are polled every second until
    // 300000 ms have passed since the call began.
    switch (fiscal_.Submode()) {
      case 0:
        return;
      case 1:
      case 2:
        throw std::runtime_error(fiscal_.SubmodeText());
      case 3:
        if (++continues > kMaxContinues) throw std::runtime_error(fiscal_.SubmodeText());
        CheckDriverCode(fiscal_.ContinuePrinting());
        break;
      case 4:
      case 5:
        if (clock.NowMs() - startMs >= kReadyLimitMs)
          throw std::runtime_error(core::kPrintNotFinished);
        clock.SleepMs(kPollStepMs);
        break;
      default:
        return;
    }
  }
}

void TSlipPrinter::LineWidth() {
  fiscal_.SetFontNumber(1);
  CheckDriverCode(fiscal_.ReadFontParams());
  int printerWidth = kDefaultPrinterWidth;
  if (fiscal_.FontCharWidth() != 0) {
    const double lineDots = fiscal_.FontLineWidth();
    // Dots per line divided by dots per character, rounded: 576 and 12 give 48, and with a margin
    // of 2 the width stored is 44. A zero character width keeps the width at 36.
    printerWidth = static_cast<int>(lineDots / fiscal_.FontCharWidth() + 0.5);
  }
  driver_.SetLineWidth(printerWidth - 2 * driver_.LeftMargin());
}

void TSlipPrinter::AddLine(const std::string& text) {
  driver_.SlipLines().push_back(std::string(static_cast<size_t>(driver_.LeftMargin()), ' ') + text);
}

void TSlipPrinter::AddCentered(const std::string& text) {
  // Half the spare room, rounded half up: a width of 44 and the 15 characters of "подпись клиента"
  // give 15 spaces, on top of the margin. Text wider than the line gets no padding.
  const int pad = static_cast<int>((driver_.LineWidth() - Length(text)) / 2.0 + 0.5);
  AddLine(pad > 0 ? std::string(static_cast<size_t>(pad), ' ') + text : text);
}

void TSlipPrinter::AddText(const std::string& block) {
  if (block.empty()) return;
  driver_.SlipLines().emplace_back();
  for (std::string& line : SplitLines(block)) driver_.SlipLines().push_back(std::move(line));
}

void TSlipPrinter::PrintLines(const std::vector<std::string>& lines, size_t& start) {
  WaitReady();
  fiscal_.SetPrintStationA(true);
  fiscal_.SetPrintStationB(false);
  fiscal_.SetPrintStationC(false);
  for (size_t i = start; i < lines.size(); ++i) {
    fiscal_.SetLineText(lines[i]);
    CheckDriverCode(fiscal_.PrintLine());
    // start ends as the index of the last line PrintLine accepted, so after a failure a later call
    // with the same start begins at that line.
    start = i;
  }
}

void TSlipPrinter::FinishSlip() {
  CheckDriverCode(fiscal_.ReadShortStatus());
  auto status = [&] {
    return std::array{fiscal_.StatusValue(2), fiscal_.StatusValue(4), fiscal_.StatusValue(5)};
  };
  const auto first = status();
  // One short status read serves both checks. StatusValue2, 4 and 5 equal to 0, 0 and 6 end the
  // slip with no feed or cut; 0, 0 and 5 or 11 feed 11 lines before the cut.
  if (first[0] == 0 && first[1] == 0 && first[2] == 6) return;
  const auto second = status();
  if (second[0] == 0 && second[1] == 0 && (second[2] == 5 || second[2] == 11)) {
    fiscal_.SetPrintStationA(true);
    fiscal_.SetPrintStationB(false);
    fiscal_.SetFeedCount(11);
    CheckDriverCode(fiscal_.FeedLines());
  }
  fiscal_.SetCutMode(0);
  fiscal_.Cut();  // a printer that cannot cut still printed the slip
}

}  // namespace payment::tallix
