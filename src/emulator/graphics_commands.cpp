// Graphics and barcodes. The tape is text, so each picture prints as one readable marker line.
#include <cstdio>

#include "emulator/command_checks.h"
#include "emulator/command_table.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// Load pads a shorter payload with zero bytes to this length.
constexpr size_t kGraphicsLineBytes = 40;  // 320 dots
constexpr int64_t kMaxBarcode = 999999999999;

// Loaded lines are numbered from 0, printed lines from 1.
void Load(TPrinterState& state, TRequest& request, size_t line, TBinStream& answer) {
  std::string data = request.Raw(kGraphicsLineBytes);
  // The resize keeps every stored line at exactly 40 bytes, however little data the request held.
  data.resize(kGraphicsLineBytes, '\0');
  // The index is checked only after the data has been read, so the request is consumed either way;
  // loaded lines are 0-based, so the index must be below the count.
  Require(line < state.graphics.size(), kIncorrectParameters);
  state.graphics[line] = data;
  answer.WriteByte(state.operatorNumber);
}

void PrintLines(TPrinterState& state, size_t first, size_t last, TBinStream& answer) {
  // first and last are 1-based and inclusive: with N lines loaded, 1..N passes, while 0..5 and
  // 7..6 fail.
  Require(first >= 1 && first <= last && last <= state.graphics.size(), kIncorrectParameters);
  state.Print({"[ГРАФИКА " + std::to_string(first) + "-" + std::to_string(last) + "]"});
  answer.WriteByte(state.operatorNumber);
}

// The twelve digits and the check digit of EAN-13.
std::string Ean13(int64_t value) {
  char digits[16];
  // %012lld pads with leading zeros to twelve digits; the caller has already limited the value to
  // twelve digits.
  std::snprintf(digits, sizeof digits, "%012lld", static_cast<long long>(value));
  int sum = 0;
  // Weights alternate 1 and 3 from the left. Example: value 1 gives "000000000001", the last digit
  // has weight 3, so the sum is 3 and the check digit is 7, which yields "0000000000017".
  for (int i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  // The outer % 10 turns a sum that is a multiple of ten into check digit 0 rather than 10.
  return std::string(digits) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace

void LoadGraphics(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t line = request.Byte();
  Load(state, request, line, answer);
}

void LoadGraphicsWide(TPrinterState& state, TRequest& request, TBinStream& answer) {
  // The wide form reads a 16-bit line number; both forms share Load's bound check.
  const uint16_t line = request.Word();
  Load(state, request, line, answer);
}

void PrintGraphics(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t first = request.Byte();
  const uint8_t last = request.Byte();
  PrintLines(state, first, last, answer);
}

void PrintGraphicsWide(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint16_t first = request.Word();
  const uint16_t last = request.Word();
  PrintLines(state, first, last, answer);
}

void PrintBarcode(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const int64_t value = request.Int(5);
  // Five bytes can hold more than twelve digits, so anything above 999999999999 is refused before
  // formatting.
  Require(value <= kMaxBarcode, kIncorrectParameters);
  state.Print({"[EAN-13 " + Ean13(value) + "]"});
  answer.WriteByte(state.operatorNumber);
}

void PrintBarLine(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint16_t height = request.Word();  // dot lines the one line of data is repeated on
  // A zero height is refused; any other height still prints a single marker line.
  Require(height >= 1, kIncorrectParameters);
  state.Print({"[ЛИНИЯ x" + std::to_string(height) + "]"});
  answer.WriteByte(state.operatorNumber);
}

}  // namespace emulator
