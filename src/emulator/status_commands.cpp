// Status, identity and register reads: they answer and change nothing but the print job.
#include "common/win1251.h"
#include "emulator/command_table.h"
#include "emulator/fonts.h"
#include "emulator/result_codes.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

// Flags word: bits 1 and 7 say that the receipt roll is in and its sensor sees paper, bit 4 that
// sums carry two decimals.
uint16_t StatusFlags(const TPrinterState& state) {
  uint16_t flags = state.twoDecimals ? 1u << 4 : 0;
  if (!state.mechanism.PaperOut()) flags |= (1u << 1) | (1u << 7);
  return flags;
}

constexpr uint32_t kNoSerial = 0xFFFFFFFF;
constexpr int64_t kNoTaxpayer = 0xFFFFFFFFFFFF;

}  // namespace

void ShortStatus(TPrinterState& state, TRequest&, TBinStream& answer) {
  answer.WriteByte(state.operatorNumber);
  answer.WriteInt(2, StatusFlags(state));
  answer.WriteByte(state.Mode());
  answer.WriteByte(state.mechanism.Submode());
  answer.WriteByte(static_cast<uint8_t>(state.receiptOperations));
  answer.WriteByte(0x96);  // battery voltage, in the printer's units
  answer.WriteByte(0xB4);  // supply voltage
  answer.WriteByte(0);     // fiscal memory error
  answer.WriteByte(0);     // electronic journal error
  answer.WriteByte(static_cast<uint8_t>(state.receiptOperations >> 8));
}

void LongStatus(TPrinterState& state, TRequest&, TBinStream& answer) {
  const TDateTime now = state.clock.Now();
  const TFiscalMemory& memory = state.fiscalMemory;
  answer.WriteByte(state.operatorNumber);
  answer.WriteString("10");  // software version 1.0
  answer.WriteInt(2, 1);     // build
  answer.WriteString(std::string{1, 7, 26});
  answer.WriteByte(1);  // number in the shop
  answer.WriteInt(2, state.registers.counters[counter::kDocumentNumber]);
  answer.WriteInt(2, StatusFlags(state));
  answer.WriteByte(state.Mode());
  answer.WriteByte(state.mechanism.Submode());
  answer.WriteByte(kServedPort);
  answer.WriteString("10");  // fiscal memory software
  answer.WriteInt(2, 1);
  answer.WriteString(std::string{1, 7, 26});
  answer.WriteString(DateToBytes(now.date));
  answer.WriteString(std::string{static_cast<char>(now.hour), static_cast<char>(now.minute),
                                 static_cast<char>(now.second)});
  answer.WriteByte(0);  // fiscal memory flags
  // A serial number too long for the four bytes is read with GetLongSerial.
  answer.WriteInt(4, memory.serial && *memory.serial < kNoSerial ? *memory.serial : kNoSerial);
  answer.WriteInt(2, memory.LastShift());
  answer.WriteInt(2, TFiscalMemory::kMaxShifts - memory.shifts.size());
  answer.WriteByte(static_cast<uint8_t>(memory.registrations.size()));
  answer.WriteByte(
      static_cast<uint8_t>(TFiscalMemory::kMaxRegistrations - memory.registrations.size()));
  answer.WriteInt(6, memory.Fiscalized() ? memory.registrations.back().taxpayerId : kNoTaxpayer);
}

void DeviceMetrics(TPrinterState& state, TRequest&, TBinStream& answer) {
  answer.WriteByte(0);  // type: fiscal printer
  answer.WriteByte(0);  // subtype
  answer.WriteByte(1);  // protocol version
  answer.WriteByte(0);  // protocol subversion
  answer.WriteByte(static_cast<uint8_t>(state.config.model));
  answer.WriteByte(0);  // language: Russian
  // The whole answer must fit one frame.
  answer.WriteString(common::Utf8ToWin1251(state.config.name).substr(0, 200));
}

void Beep(TPrinterState& state, TRequest&, TBinStream& answer) {
  answer.WriteByte(state.operatorNumber);
}

void ContinuePrint(TPrinterState& state, TRequest&, TBinStream& answer) {
  Require(!state.mechanism.PaperOut(), kNoReceiptPaper);
  state.mechanism.Continue();
  answer.WriteByte(state.operatorNumber);
}

void FontInfo(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t font = request.Byte();
  Require(IsFont(font), kIncorrectParameters);
  const TFont& f = kFonts[font - 1];
  answer.WriteInt(2, state.lineWidth * kNormalCharWidth);
  answer.WriteByte(f.charWidth);
  answer.WriteByte(f.charHeight);
  answer.WriteByte(static_cast<uint8_t>(kFonts.size()));
}

void ReadCashRegister(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t number = request.Byte();
  answer.WriteByte(state.operatorNumber);
  answer.WriteInt(6, state.registers.cash[number]);
}

void ReadOperatingRegister(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t number = request.Byte();
  answer.WriteByte(state.operatorNumber);
  answer.WriteInt(2, state.registers.counters[number]);
}

}  // namespace emulator
