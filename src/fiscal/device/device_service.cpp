// Ports, clock, tests and the data dump: the printer's service operations.
#include "common/log_file.h"
#include "fiscal/device/date_time.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/log_text.h"
#include "fiscal/device/port_codes.h"
#include "fiscal/device/printer_command.h"
#include "fiscal/protocol/bin_stream.h"

namespace fiscal::device {

void TFiscalPrinterDevice::SetPortParams(int port, int32_t baudRate, int32_t timeoutMs) {
  common::Log().Debug(
      Printf("TFiscalPrinterDevice.SetPortParams(%d,%d,%d)", port, baudRate, timeoutMs));
  // The port goes out as one byte. Baud rate and timeout go out as one-byte codes from
  // BaudRateToCode and TimeoutToCode.
  protocol::TBinStream request = Request(0x14);
  request.WriteByte(static_cast<uint8_t>(port));
  request.WriteByte(BaudRateToCode(baudRate));
  request.WriteByte(TimeoutToCode(timeoutMs));
  Run(request);
}

TPortParams TFiscalPrinterDevice::GetPortParams(int port) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.GetPortParams(%d)", port));
  protocol::TBinStream request = Request(0x15);
  request.WriteByte(static_cast<uint8_t>(port));
  // Reads the two code bytes in the order SetPortParams writes them and maps them back through
  // CodeToBaudRate and CodeToTimeout.
  protocol::TBinStream answer(Run(request));
  TPortParams params;
  params.BaudRate = CodeToBaudRate(answer.ReadByte());
  params.TimeoutMs = CodeToTimeout(answer.ReadByte());
  return params;
}

void TFiscalPrinterDevice::SetTime(const TPrinterTime& time) {
  common::Log().Debug("TFiscalPrinterDevice.SetTime(" + TimeText(time) + ")");
  protocol::TBinStream request = Request(0x21);
  WriteTime(request, time);
  Run(request);
}

void TFiscalPrinterDevice::SetDate(const TPrinterDate& date) {
  common::Log().Debug("TFiscalPrinterDevice.SetDate(" + DateText(date) + ")");
  // SetDate and ConfirmDate send the same payload, one date through WriteDate, and differ only in
  // the command code, 0x22 versus 0x23.
  protocol::TBinStream request = Request(0x22);
  WriteDate(request, date);
  Run(request);
}

void TFiscalPrinterDevice::ConfirmDate(const TPrinterDate& date) {
  common::Log().Debug("TFiscalPrinterDevice.ConfirmDate(" + DateText(date) + ")");
  protocol::TBinStream request = Request(0x23);
  WriteDate(request, date);
  Run(request);
}

void TFiscalPrinterDevice::SetPointPosition(int position) {
  // WithByte takes the code, the log text and the one value sent after the code. The same pattern
  // is used by StartTest.
  WithByte(0x20, Printf("TFiscalPrinterDevice.SetPointPosition(%d)", position), position);
}

void TFiscalPrinterDevice::StartTest(int period) {
  WithByte(0x19, Printf("TFiscalPrinterDevice.StartTest(%d)", period), period);
}

void TFiscalPrinterDevice::StopTest() { Simple(0x2B, "StopTest"); }

// No exchange with the printer happens here. deviceCode is only logged and 0 is always returned.
int TFiscalPrinterDevice::StartDump(int deviceCode) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.StartDump(%d)", deviceCode));
  return 0;
}

TDumpBlock TFiscalPrinterDevice::GetDumpBlock() {
  common::Log().Debug("TFiscalPrinterDevice.GetDumpBlock");
  TGetDumpBlockCommand command;
  RunCommand(command);
  // Parses 32 bytes of data, a word block number and a byte device code, for 35 bytes in all.
  protocol::TBinStream answer(std::string(command.Block.begin(), command.Block.end()));
  TDumpBlock block;
  block.Data = answer.ReadString(32);
  block.Number = answer.ReadWord();
  block.DeviceCode = answer.ReadByte();
  return block;
}

void TFiscalPrinterDevice::StopDump() {
  common::Log().Debug("TFiscalPrinterDevice.StopDump");
  // Like GetDumpBlock, it runs a command object, but nothing is read back.
  TStopDumpCommand command;
  RunCommand(command);
}

}  // namespace fiscal::device
