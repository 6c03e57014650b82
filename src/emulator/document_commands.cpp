// Documents outside receipts: a titled document, the header and trailer texts.
#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "emulator/print_format.h"

namespace emulator {

using fiscal::protocol::TBinStream;

// Reads both parameters before checking for an open document, so a refused call still consumes the
// request. The document counter rises only after that check passes.
void PrintDocHeader(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const std::string title = request.Text(30, 30);
  const uint16_t number = request.Word();
  RequireNoDocument(state);
  const uint16_t document = ++state.registers.counters[counter::kDocumentNumber];
  state.Print({CenterLine(title, state.lineWidth),
               CenterLine("№" + std::to_string(number), state.lineWidth)});
  answer.WriteByte(state.operatorNumber);
  // Answers with the document number just assigned, not with the number printed in the header.
  answer.WriteInt(2, document);
}

// Prints the header lines alone: no document end and no counter increment.
void PrintHeader(TPrinterState& state, TRequest&, TBinStream& answer) {
  RequireNoDocument(state);
  state.Print(state.HeaderLines());
  answer.WriteByte(state.operatorNumber);
}

void PrintTrailer(TPrinterState& state, TRequest&, TBinStream& answer) {
  RequireNoDocument(state);
  state.Print(state.TrailerLines());
  answer.WriteByte(state.operatorNumber);
}

// Values above 1 are refused. With 1, the trailer lines come before the document end; with 0, only
// the end prints.
void PrintDocTrailer(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t withTrailer = request.Byte();  // 0: only the end of the document
  Require(withTrailer <= 1, kIncorrectParameters);
  RequireNoDocument(state);
  std::vector<std::string> lines;
  if (withTrailer == 1) lines = state.TrailerLines();
  for (auto& line : state.DocumentEnd()) lines.push_back(line);
  state.Print(lines);
  answer.WriteByte(state.operatorNumber);
}

}  // namespace emulator
