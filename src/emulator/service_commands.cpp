// Service: the technological reset, the decimal point, test runs and the memory dump.
#include <cstdio>

#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "emulator/print_format.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

constexpr int kDumpBlockSize = 32;
constexpr uint8_t kDumpDevice = 4;  // the non-volatile memory that holds the cash registers

// The cash registers as the memory holds them: 6 bytes each, least significant first.
std::string RegisterMemory(const TRegisters& registers) {
  TBinStream memory;
  for (int64_t value : registers.cash) memory.WriteInt(6, value);
  return memory.GetData();
}

}  // namespace

void TechnologicalReset(TPrinterState& state, TRequest&, TBinStream&) {
  // Everything but the fiscal memory and the clock's time starts again as from the factory.
  state.registers = TRegisters{};
  state.tables = TSettingsTables{};
  state.registers.counters[counter::kClosedShifts] = state.fiscalMemory.LastShift();
  state.shiftOpen = false;
  state.receiptType.reset();
  state.slipDocument = false;
  state.receiptOperations = 0;
  state.receiptLines.clear();
  state.lastReceipt.clear();
  state.testRunning = false;
  state.twoDecimals = true;
  state.clock.Restore(state.clock.OffsetSeconds(), std::nullopt);  // a new date is forgotten
}

void SetPointPosition(TPrinterState& state, TRequest& request, TBinStream&) {
  const uint8_t position = request.Byte();  // 0: whole units, 1: two decimals
  Require(position <= 1, kIncorrectParameters);
  RequireAdministrator(state);
  RequireShiftClosed(state);
  state.twoDecimals = position == 1;
}

void StartTest(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t minutes = request.Byte();
  Require(minutes >= 1 && minutes <= 99, kIncorrectParameters);
  RequireNoDocument(state);
  const TDateTime now = state.clock.Now();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d", now.hour, now.minute);
  const int width = state.lineWidth;
  state.Print({CenterLine("ТЕСТОВЫЙ ПРОГОН", width),
               FormatLine("МОДЕЛЬ", std::to_string(state.model.ID), width),
               FormatLine("ПЕРИОД, МИН", std::to_string(minutes), width),
               FormatLine(DateText(now.date), time, width)});
  state.testRunning = true;
  answer.WriteByte(state.operatorNumber);
}

void StopTest(TPrinterState& state, TRequest&, TBinStream& answer) {
  if (state.testRunning) {
    state.testRunning = false;
    std::vector<std::string> lines{CenterLine("ТЕСТ ЗАВЕРШЕН", state.lineWidth)};
    for (auto& line : state.DocumentEnd()) lines.push_back(line);
    state.Print(lines);
  }
  answer.WriteByte(state.operatorNumber);
}

void DumpBlock(TPrinterState& state, TRequest&, TBinStream& answer) {
  const std::string memory = RegisterMemory(state.registers);
  const size_t offset = static_cast<size_t>(state.dumpBlock) * kDumpBlockSize;
  Require(offset < memory.size(), kNoData);
  answer.WriteString(memory.substr(offset, kDumpBlockSize));
  answer.WriteInt(2, state.dumpBlock++);
  answer.WriteByte(kDumpDevice);
}

void StopDump(TPrinterState& state, TRequest&, TBinStream&) { state.dumpBlock = 0; }

}  // namespace emulator
