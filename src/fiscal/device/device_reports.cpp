// Reports, registers, the fiscal memory and the electronic journal.
#include "common/log_file.h"
#include "fiscal/device/date_time.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/log_text.h"
#include "fiscal/device/printer_command.h"
#include "fiscal/device/text_format.h"
#include "fiscal/protocol/bin_stream.h"

namespace fiscal::device {

namespace {

// The command byte shared by SendCommandAC and ReadEJStatus. Both send the same request and differ
// only in whether the answer is parsed.
constexpr uint8_t kSendCommandAC = 0xAC;
// SumRegisters reads kRegisterGroups registers spaced kRegisterStep apart. For example,
// ReadRegisterSumC reads 121, 125, …, 121 + 4 × 15 = 181, which is sixteen exchanges.
constexpr int kRegisterGroups = 16;
constexpr int kRegisterStep = 4;

}  // namespace

// Each one-line report hands Simple only a command code and its own name. No argument bytes follow
// the code.
void TFiscalPrinterDevice::PrintXReport() { Simple(0x40, "PrintXReport"); }

void TFiscalPrinterDevice::PrintZReport() { Simple(0x41, "PrintZReport"); }

void TFiscalPrinterDevice::PrintDepartmentsReport() { Simple(0x42, "PrintDepartmentsReport"); }

void TFiscalPrinterDevice::PrintTaxReport() { Simple(0x43, "PrintTaxReport"); }

void TFiscalPrinterDevice::PrintActnTotalizers() { Simple(0x2C, "PrintActnTotalizers"); }

void TFiscalPrinterDevice::InterruptReport() { Simple(0x68, "InterruptReport"); }

void TFiscalPrinterDevice::ResetTotalizers() { Simple(0x27, "ResetTotalizers"); }

// The date overload sends 0xA2 with the report type narrowed to one byte, so 256 becomes 0,
// followed by both dates through WriteDate. The answer from Run is discarded.
void TFiscalPrinterDevice::EJTotalsReport(int reportType, const TPrinterDate& first,
                                          const TPrinterDate& last) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.EJTotalsReport(%d,%s,%s)", reportType,
                             DateText(first).c_str(), DateText(last).c_str()));
  protocol::TBinStream request = Request(0xA2);
  request.WriteByte(static_cast<uint8_t>(reportType));
  WriteDate(request, first);
  WriteDate(request, last);
  Run(request);
}

// The day-number overload sends 0xA3 with both day numbers as two-byte integers instead of dates.
void TFiscalPrinterDevice::EJTotalsReport(int reportType, int firstDay, int lastDay) {
  common::Log().Debug(
      Printf("TFiscalPrinterDevice.EJTotalsReport(%d,%d,%d)", reportType, firstDay, lastDay));
  protocol::TBinStream request = Request(0xA3);
  request.WriteByte(static_cast<uint8_t>(reportType));
  request.WriteInt(2, firstDay);
  request.WriteInt(2, lastDay);
  Run(request);
}

// The request holds the type byte, then the first date, then the last date. The reply passes
// through RequireLength with 10, and only its first 10 raw bytes are returned.
std::string TFiscalPrinterDevice::ReportOnDateRange(int reportType, const TPrinterDate& first,
                                                    const TPrinterDate& last) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReportOnDateRange(%d,%s,%s)", reportType,
                             DateText(first).c_str(), DateText(last).c_str()));
  protocol::TBinStream request = Request(0x66);
  request.WriteByte(static_cast<uint8_t>(reportType));
  WriteDate(request, first);
  WriteDate(request, last);
  const std::string answer = Run(request);
  RequireLength(answer, 10);
  return answer.substr(0, 10);
}

// Same as the date overload, but it uses command 0x67 and two-byte day numbers. The answer is cut
// to 10 bytes the same way.
std::string TFiscalPrinterDevice::ReportOnDateRange(int reportType, int firstDay, int lastDay) {
  common::Log().Debug(
      Printf("TFiscalPrinterDevice.ReportOnDateRange(%d,%d,%d)", reportType, firstDay, lastDay));
  protocol::TBinStream request = Request(0x67);
  request.WriteByte(static_cast<uint8_t>(reportType));
  request.WriteInt(2, firstDay);
  request.WriteInt(2, lastDay);
  const std::string answer = Run(request);
  RequireLength(answer, 10);
  return answer.substr(0, 10);
}

// The answer begins with an operator byte that is skipped. The register value is the six-byte
// integer after it.
int64_t TFiscalPrinterDevice::ReadCashRegister(int number) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReadCashRegister(%d)", number));
  protocol::TBinStream request = Request(0x1A);
  request.WriteByte(static_cast<uint8_t>(number));
  protocol::TBinStream answer(Run(request));
  answer.ReadByte();  // the operator
  return answer.ReadInt(6);
}

// Same layout as ReadCashRegister, but the value after the operator byte is a single word.
int TFiscalPrinterDevice::ReadOperatingRegister(int number) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReadOperatingRegister(%d)", number));
  protocol::TBinStream request = Request(0x1B);
  request.WriteByte(static_cast<uint8_t>(number));
  protocol::TBinStream answer(Run(request));
  answer.ReadByte();  // the operator
  return answer.ReadWord();
}

// Makes one exchange per register. A count of zero or less returns 0 without contacting the
// printer.
int64_t TFiscalPrinterDevice::SumRegisters(int first, int step, int count) {
  int64_t sum = 0;
  for (int i = 0; i < count; ++i) sum += ReadCashRegister(first + step * i);
  return sum;
}

// The result is plus1 + plus2 − minus1 − minus2, and each term is a separate exchange.
int64_t TFiscalPrinterDevice::SumTwoLessTwo(int plus1, int plus2, int minus1, int minus2) {
  // One statement per exchange: the operands of one expression may run in any order.
  int64_t sum = ReadCashRegister(plus1);
  sum += ReadCashRegister(plus2);
  sum -= ReadCashRegister(minus1);
  sum -= ReadCashRegister(minus2);
  return sum;
}

// Register 185 plus 188, less 186 and 187.
int64_t TFiscalPrinterDevice::ReadRegisterSumA() { return SumTwoLessTwo(185, 188, 186, 187); }

// Register 64 plus 67, less 65 and 66.
int64_t TFiscalPrinterDevice::ReadRegisterSumB() { return SumTwoLessTwo(64, 67, 65, 66); }

int64_t TFiscalPrinterDevice::ReadRegisterSumC() {
  return SumRegisters(121, kRegisterStep, kRegisterGroups);
}

// Reads registers 0, 4, …, 60. ReadRegisterSumF below reads 2, 6, …, 62, and ReadRegisterSumE
// reads 123, 127, …, 183.
int64_t TFiscalPrinterDevice::ReadRegisterSumD() {
  return SumRegisters(0, kRegisterStep, kRegisterGroups);
}

int64_t TFiscalPrinterDevice::ReadRegisterSumE() {
  return SumRegisters(123, kRegisterStep, kRegisterGroups);
}

int64_t TFiscalPrinterDevice::ReadRegisterSumF() {
  return SumRegisters(2, kRegisterStep, kRegisterGroups);
}

void TFiscalPrinterDevice::WriteSerial(int32_t serial) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.WriteSerial(%d)", serial));
  // The stream is built without Request, so it holds only what is written here: the code byte,
  // four zero bytes and the four-byte serial.
  protocol::TBinStream request;
  request.WriteByte(0x60);
  request.WriteInt(4, 0);  // written before any operator exists: no password
  request.WriteInt(4, serial);
  Run(request);
}

void TFiscalPrinterDevice::SetLongSerial(int64_t serial) {
  common::Log().Debug(
      Printf("TFiscalPrinterDevice.SetLongSerial(%lld)", static_cast<long long>(serial)));
  // Goes through a command object and RunCommand instead of a byte stream, and only Serial is set
  // on it.
  TSetLongSerialCommand command;
  command.Serial = serial;
  RunCommand(command);
}

std::string TFiscalPrinterDevice::GetLongSerial() {
  common::Log().Debug("TFiscalPrinterDevice.GetLongSerial");
  protocol::TBinStream request = Request(0x0F);
  // No RequireLength here. substr returns an answer shorter than 16 bytes whole.
  return Run(request).substr(0, 16);
}

void TFiscalPrinterDevice::InitFiscalMemory() {
  common::Log().Debug("TFiscalPrinterDevice.InitFiscalMemory");
  // Passes ExecuteChecked a one-byte string holding only the code, bypassing Request and Run.
  // ResetFiscalMemory does the same with 0x16.
  ExecuteChecked(std::string(1, '\x61'));
}

void TFiscalPrinterDevice::ResetFiscalMemory() {
  common::Log().Debug("TFiscalPrinterDevice.ResetFiscalMemory");
  ExecuteChecked(std::string(1, '\x16'));
}

TFMTotals TFiscalPrinterDevice::ReadFMTotals(int totalsType) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReadFMTotals(%d)", totalsType));
  protocol::TBinStream request = Request(0x62);
  request.WriteByte(static_cast<uint8_t>(totalsType));
  const std::string data = Run(request);
  // 27 bytes is exactly what is parsed below: 1 operator byte + 8 + 6 + 6 + 6.
  RequireLength(data, 27);
  protocol::TBinStream answer(data);
  TFMTotals totals;
  totals.OperatorNumber = answer.ReadByte();
  totals.Total1 = answer.ReadInt(8);
  totals.Total2 = answer.ReadInt(6);
  totals.Total3 = answer.ReadInt(6);
  totals.Total4 = answer.ReadInt(6);
  return totals;
}

std::string TFiscalPrinterDevice::ReadFMLastRecordDate() {
  common::Log().Debug("TFiscalPrinterDevice.ReadFMLastRecordDate");
  protocol::TBinStream request = Request(0x63);
  const std::string answer = Run(request);
  // The raw first 5 bytes are returned undecoded.
  RequireLength(answer, 5);
  return answer.substr(0, 5);
}

std::string TFiscalPrinterDevice::ReadDaysRange() {
  common::Log().Debug("TFiscalPrinterDevice.ReadDaysRange");
  protocol::TBinStream request = Request(0x64);
  const std::string answer = Run(request);
  // The raw first 10 bytes are returned undecoded.
  RequireLength(answer, 10);
  return answer.substr(0, 10);
}

std::string TFiscalPrinterDevice::Fiscalization(int32_t value1, int32_t value2, int32_t value3) {
  common::Log().Debug(
      Printf("TFiscalPrinterDevice.Fiscalization(%d,%d,%d)", value1, value2, value3));
  // Three four-byte values follow the code, making 12 argument bytes. RequireLength with 7
  // precedes returning the first 7 answer bytes.
  protocol::TBinStream request = Request(0x65);
  request.WriteInt(4, value1);
  request.WriteInt(4, value2);
  request.WriteInt(4, value3);
  const std::string answer = Run(request);
  RequireLength(answer, 7);
  return answer.substr(0, 7);
}

TLongFiscResult TFiscalPrinterDevice::LongFisc(int32_t value4, int64_t value7, int64_t value6) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.LongFisc(%d,%lld,%lld)", value4,
                             static_cast<long long>(value7), static_cast<long long>(value6)));
  TLongFiscalizationCommand command;
  command.Value4 = value4;
  command.Value7 = value7;
  command.Value6 = value6;
  RunCommand(command);
  // The command's Answer bytes are copied into a string so they can be parsed as a stream. The
  // fields are read in this order: four-byte Value4, word Value2, byte Value1.
  protocol::TBinStream answer(std::string(command.Answer.begin(), command.Answer.end()));
  TLongFiscResult result;
  result.Value4 = static_cast<uint32_t>(answer.ReadInt(4));
  result.Value2 = answer.ReadWord();
  result.Value1 = answer.ReadByte();
  return result;
}

TFiscInfo TFiscalPrinterDevice::ReadFiscInfo(int number) {
  common::Log().Debug(Printf("TFiscalPrinterDevice.ReadFiscInfo((%d)", number));
  protocol::TBinStream request = Request(0x69);
  request.WriteByte(static_cast<uint8_t>(number));
  // No length check is made before parsing. The fields take 4 + 5 + 6 + 2 + 3 = 20 bytes, and Date
  // stays as three raw bytes.
  protocol::TBinStream answer(Run(request));
  TFiscInfo info;
  info.Password = static_cast<uint32_t>(answer.ReadInt(4));
  info.RegistrationNumber = answer.ReadInt(5);
  info.TaxpayerID = answer.ReadInt(6);
  info.DayNumber = answer.ReadWord();
  info.Date = answer.ReadString(3);
  return info;
}

int TFiscalPrinterDevice::SendCommandAC() {
  protocol::TBinStream request = Request(kSendCommandAC);
  std::string answer;
  // Only Execute's result code is returned. The answer is dropped.
  return Execute(request.GetData(), answer);
}

int TFiscalPrinterDevice::ReadEJStatus(TEJStatus& status) {
  common::Log().Debug("TFiscalPrinterDevice.ReadEJStatus");
  protocol::TBinStream request = Request(kSendCommandAC);
  std::string data;
  const int resultCode = Execute(request.GetData(), data);
  // A nonzero code is passed back unchanged and status is not touched.
  if (resultCode != 0) return resultCode;
  protocol::TBinStream answer(data);
  // Parses 5 + 3 + 2 + 4 + 5 + 1 = 20 bytes. Date, time and number stay raw, and the last byte is
  // expanded by the free DecodeFlags6.
  status.Total = answer.ReadInt(5);
  status.Date = answer.ReadString(3);
  status.Time = answer.ReadString(2);
  status.Number = answer.ReadString(4);
  status.Code = answer.ReadInt(5);
  status.Flags = fiscal::device::DecodeFlags6(answer.ReadByte());
  return 0;
}

// Returns Execute's code and passes the raw answer back through the caller's string. SendCommandBA
// does the same after appending value as two bytes.
int TFiscalPrinterDevice::SendCommandB3(std::string& answer) {
  protocol::TBinStream request = Request(0xB3);
  return Execute(request.GetData(), answer);
}

int TFiscalPrinterDevice::SendCommandBA(int value, std::string& answer) {
  protocol::TBinStream request = Request(0xBA);
  request.WriteInt(2, value);
  return Execute(request.GetData(), answer);
}

}  // namespace fiscal::device
