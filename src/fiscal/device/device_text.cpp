// Text helpers and the commands that print.
#include "common/log_file.h"
#include "common/win1251.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/log_text.h"
#include "fiscal/device/text_format.h"
#include "fiscal/protocol/bin_stream.h"

namespace fiscal::device {

namespace {

// Field lengths in bytes: 40 for plain strings, 20 for bold strings and 30 for document headers.
constexpr int kTextFieldLength = 40;
constexpr int kBoldFieldLength = 20;
constexpr int kDocHeaderLength = 30;
// A graphics line is 320 dots, 40 bytes, whatever the model's text width.
constexpr int kGraphicsLineLength = 40;

// The printer prints nothing for an empty text field; a blank makes the empty line.
std::string NonEmpty(const std::string& text) { return text.empty() ? " " : text; }

// Pads or cuts raw dot bytes to 40 without character-set conversion, unlike TextField.
std::string GraphicsLine(const std::string& data) {
  return fiscal::device::AlignTextTo(data, kGraphicsLineLength, kGraphicsLineLength);
}

// A "\r\n" pair counts as one break, and a lone '\r' or '\n' counts as one too. Because the list
// starts with one empty line, "" gives [""], "a\n" gives ["a", ""], and "a\n\rb" gives ["a", "",
// "b"].
std::vector<std::string> SplitAtLineBreaks(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

}  // namespace

// Converts to Win1251 before aligning, so length and width count single-byte characters rather
// than UTF-8 bytes.
std::string TFiscalPrinterDevice::TextField(const std::string& text, int length, int width) const {
  return fiscal::device::AlignTextTo(common::Utf8ToWin1251(text), length, width);
}

std::string TFiscalPrinterDevice::AlignText(const std::string& text) const {
  return TextField(text, kTextFieldLength, PrintWidth());
}

std::string TFiscalPrinterDevice::AlignTextTo(const std::string& text, int length,
                                              int width) const {
  return TextField(text, length, width);
}

std::string TFiscalPrinterDevice::FormatLineTo(const std::string& left, const std::string& right,
                                               int width) const {
  // Both sides are laid out in Win1251 so widths count characters. The result is converted back to
  // UTF-8 for the caller.
  return common::Win1251ToUtf8(fiscal::device::FormatLineTo(common::Utf8ToWin1251(left),
                                                            common::Utf8ToWin1251(right), width));
}

std::string TFiscalPrinterDevice::FormatLine(const std::string& left,
                                             const std::string& right) const {
  return FormatLineTo(left, right, PrintWidth());
}

std::string TFiscalPrinterDevice::FormatBoldLine(const std::string& left,
                                                 const std::string& right) const {
  // Bold lines get half the print width, so a width of 40 gives 20 characters.
  return FormatLineTo(left, right, PrintWidth() / 2);
}

void TFiscalPrinterDevice::PrintLines(int stations, int font, const std::string& text) {
  // NonEmpty makes empty text print one blank line. Each piece is cut to PrintWidth in Win1251,
  // then returned as UTF-8 because PrintStringFont converts again. Every piece is a separate
  // exchange.
  for (const std::string& line : SplitAtLineBreaks(NonEmpty(text))) {
    for (const std::string& piece : SplitLine(common::Utf8ToWin1251(line), PrintWidth())) {
      PrintStringFont(stations, font, common::Win1251ToUtf8(piece));
    }
  }
}

std::array<bool, 8> TFiscalPrinterDevice::DecodeFlags8(uint8_t value) const {
  return fiscal::device::DecodeFlags8(value);
}

std::array<int, 7> TFiscalPrinterDevice::DecodeFlags6(uint8_t value) const {
  return fiscal::device::DecodeFlags6(value);
}

void TFiscalPrinterDevice::PrintString(int stations, const std::string& text) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.PrintString(%d,'%s')", stations, text.c_str()));
  protocol::TBinStream request = Request(0x17);
  request.WriteByte(static_cast<uint8_t>(stations));
  // The text is placed in the 40-byte field and aligned to the model's print width.
  request.WriteString(AlignText(NonEmpty(text)));
  Run(request);
}

void TFiscalPrinterDevice::PrintStringFont(int stations, int font, const std::string& text) {
  common::Log().Debug(
      Printf("TFiscalPrinterDevice.PrintStringFont(%d,%d, \"%s\")", stations, font, text.c_str()));
  protocol::TBinStream request = Request(0x2F);
  request.WriteByte(static_cast<uint8_t>(stations));
  request.WriteByte(static_cast<uint8_t>(font));
  request.WriteString(AlignText(NonEmpty(text)));
  Run(request);
}

int TFiscalPrinterDevice::PrintBoldString(int stations, const std::string& text) {
  common::Log().Debug(
      Printf("TFiscalPrinterDevice.PrintBoldString(%d,'%s')", stations, text.c_str()));
  protocol::TBinStream request = Request(0x12);
  request.WriteByte(static_cast<uint8_t>(stations));
  // Bold text gets the 20-byte field and half the print width.
  request.WriteString(TextField(text, kBoldFieldLength, PrintWidth() / 2));
  const std::string answer = Run(request);
  // The fifth byte when the printer sends one; the usual answer is the operator number alone,
  // which is returned like every other printing command's.
  constexpr size_t kLongAnswerByte = 4;
  if (answer.size() > kLongAnswerByte) return static_cast<uint8_t>(answer[kLongAnswerByte]);
  return FirstByte(answer);
}

void TFiscalPrinterDevice::PrintDocHeader(const std::string& text, int number) {
  common::Log().Debug(
      Printf("TFiscalPrinterDevice.PrintDocHeader('%s', %d)", text.c_str(), number));
  protocol::TBinStream request = Request(0x18);
  // The header is sent as a 30-byte field at width 30, followed by the two-byte number.
  request.WriteString(TextField(text, kDocHeaderLength, kDocHeaderLength));
  request.WriteInt(2, number);
  Run(request);
}

void TFiscalPrinterDevice::PrintHeader() { Simple(0x52, "PrintHeader"); }

void TFiscalPrinterDevice::PrintDocTrailer(int value) {
  WithByte(0x53, Printf("TFiscalPrinterDevice.PrintDocTrailer(%d)", value), value);
}

void TFiscalPrinterDevice::PrintTrailer() { Simple(0x54, "PrintTrailer"); }

// FullCut passes 0 and PartialCut passes 1 to the same command.
void TFiscalPrinterDevice::FullCut() { CutPaper(0); }

void TFiscalPrinterDevice::PartialCut() { CutPaper(1); }

void TFiscalPrinterDevice::CutPaper(int cutType) {
  WithByte(0x25, Printf("TFiscalPrinterDevice.CutPaper(%d)", cutType), cutType);
}

void TFiscalPrinterDevice::FeedPaper(int stations, int lines) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.FeedPaper(%d,%d)", stations, lines));
  protocol::TBinStream request = Request(0x29);
  // Both values are narrowed to one byte, so 300 lines becomes 44.
  request.WriteByte(static_cast<uint8_t>(stations));
  request.WriteByte(static_cast<uint8_t>(lines));
  Run(request);
}

void TFiscalPrinterDevice::EjectSlip(int direction) {
  WithByte(0x2A, Printf("TFiscalPrinterDevice.EjectSlip(%d)", direction), direction);
}

void TFiscalPrinterDevice::OpenDrawer(int drawer) {
  WithByte(0x28, Printf("TFiscalPrinterDevice.OpenDrawer(%d)", drawer), drawer);
}

int TFiscalPrinterDevice::Beep() {
  common::Log().Debug("TFiscalPrinterDevice.Beep");
  protocol::TBinStream request = Request(0x13);
  // The first byte of the answer is returned.
  return FirstByte(Run(request));
}

std::string TFiscalPrinterDevice::ReadFontInfo(int font) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReadFontInfo(%d)", font));
  protocol::TBinStream request = Request(0x26);
  request.WriteByte(static_cast<uint8_t>(font));
  // No length check is made. An answer shorter than 5 bytes is returned whole.
  return Run(request).substr(0, 5);
}

int TFiscalPrinterDevice::LoadGraphics(int line, const std::string& data) {
  common::Log().Debug("TFiscalPrinterDevice.LoadGraphics");
  protocol::TBinStream request = Request(0xC0);
  // The line number is one byte here, so 300 becomes 44. LoadGraphics2 sends it as two bytes.
  request.WriteByte(static_cast<uint8_t>(line));
  request.WriteString(GraphicsLine(data));
  return FirstByte(Run(request));
}

int TFiscalPrinterDevice::PrintGraphics(int firstLine, int lastLine) {
  common::Log().Debug("TFiscalPrinterDevice.PrintGraphics");
  protocol::TBinStream request = Request(0xC1);
  // The one-byte line numbers narrow the same way. PrintGraphics2 sends them as two bytes.
  request.WriteByte(static_cast<uint8_t>(firstLine));
  request.WriteByte(static_cast<uint8_t>(lastLine));
  return FirstByte(Run(request));
}

int TFiscalPrinterDevice::PrintBarcode(int64_t barcode) {
  common::Log().Debug("TFiscalPrinterDevice.PrintBarcode");
  protocol::TBinStream request = Request(0xC2);
  // The barcode is sent as a five-byte integer.
  request.WriteInt(5, barcode);
  return FirstByte(Run(request));
}

int TFiscalPrinterDevice::PrintGraphics2(int firstLine, int lastLine) {
  common::Log().Debug("TFiscalPrinterDevice.PrintGraphics2");
  protocol::TBinStream request = Request(0xC3);
  request.WriteInt(2, firstLine);
  request.WriteInt(2, lastLine);
  return FirstByte(Run(request));
}

int TFiscalPrinterDevice::LoadGraphics2(int line, const std::string& data) {
  common::Log().Debug("TFiscalPrinterDevice.LoadGraphics2");
  protocol::TBinStream request = Request(0xC4);
  request.WriteInt(2, line);
  request.WriteString(GraphicsLine(data));
  return FirstByte(Run(request));
}

int TFiscalPrinterDevice::PrintBarLine(int height, const std::string& data) {
  common::Log().Debug("TFiscalPrinterDevice.PrintBarLine");
  protocol::TBinStream request = Request(0xC5);
  // Height is sent as two bytes, followed by the 40-byte dot line.
  request.WriteInt(2, height);
  request.WriteString(GraphicsLine(data));
  return FirstByte(Run(request));
}

}  // namespace fiscal::device
