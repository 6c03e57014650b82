// Free text on the receipt station, paper feed and cut.
#include "emulator/command_table.h"
#include "emulator/fonts.h"
#include "emulator/result_codes.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// Bit 1 of a print command's flags byte selects the receipt station; bit 0 the journal, which
// this printer does not have.
bool OnReceipt(uint8_t flags) { return (flags & 0x02) != 0; }

void PrintTextLine(TPrinterState& state, uint8_t flags, const std::string& line,
                   TBinStream& answer) {
  if (OnReceipt(flags)) state.Print({line});
  answer.WriteByte(state.operatorNumber);
}

}  // namespace

void PrintString(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t flags = request.Byte();
  PrintTextLine(state, flags, request.Text(40, FontLineWidth(state.lineWidth, 1)), answer);
}

void PrintBoldString(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t flags = request.Byte();
  PrintTextLine(state, flags, request.Text(20, FontLineWidth(state.lineWidth, 2)), answer);
}

void PrintStringFont(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t flags = request.Byte();
  const uint8_t font = request.Byte();
  Require(IsFont(font), kIncorrectParameters);
  PrintTextLine(state, flags, request.Text(40, FontLineWidth(state.lineWidth, font)), answer);
}

void FeedPaper(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t flags = request.Byte();
  const uint8_t lines = request.Byte();
  Require(lines >= 1, kIncorrectParameters);
  if (OnReceipt(flags)) state.Print(std::vector<std::string>(lines, ""));
  answer.WriteByte(state.operatorNumber);
}

void CutPaper(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t type = request.Byte();  // 0 full, 1 partial
  Require(type <= 1, kIncorrectParameters);
  answer.WriteByte(state.operatorNumber);
}

}  // namespace emulator
