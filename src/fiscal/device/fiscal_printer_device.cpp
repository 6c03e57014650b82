/*
 * Runs every printer exchange and the print wait. Execute takes a command code byte and its data,
 * frames them, and sends them over the link through SendCommandRepeat and SendCommand. SendCommand
 * strips each answer down to a result code and payload. The helpers Request, Run, Simple, WithByte
 * and RunCommand build requests as a code plus the 4-byte password, and raise
 * EFiscalPrinterException on a nonzero result. Status reads choose short or long status by the
 * options. The print wait polls the submode until printing ends, and gives up at a clock deadline
 * or on a stop request. RepeatWhileStillPrinting, run from the OnCommand handler, sets Repeat so
 * that a command refused with 50h is sent again; it tracks the first refusal in
 * stillPrintingSinceMs_.
 */
#include "fiscal/device/fiscal_printer_device.h"

#include "common/log_file.h"
#include "fiscal/device/load_printer_models.h"
#include "fiscal/device/log_text.h"
#include "fiscal/device/printer_command.h"
#include "fiscal/protocol/bin_stream.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/protocol/result_text.h"

namespace fiscal::device {

namespace {

constexpr uint8_t kGetShortStatus = 0x10;
constexpr uint8_t kContinuePrint = 0xB0;
constexpr int kPollIntervalMs = 100;
constexpr const char* kPaperOutText = "Нет бумаги";
constexpr const char* kStoppingText = "Ожидание печати прервано: сервер останавливается";

// WaitForPrintEnd keeps waiting while the status mode is 11, 12 or 14.
bool IsLongReportMode(uint8_t mode) { return mode == 11 || mode == 12 || mode == 14; }

// "Печать не завершилась за 30 с", or in milliseconds for a limit of no whole seconds.
std::string PrintWaitTimeoutText(int64_t limitMs) {
  // Example: 30000 gives "30 с" and 2500 gives "2500 мс".
  const std::string limit =
      limitMs % 1000 == 0 ? std::to_string(limitMs / 1000) + " с" : std::to_string(limitMs) + " мс";
  return "Печать не завершилась за " + limit;
}

}  // namespace

// Uses the built-in model list when the options give none, and the system clock when they give no
// clock; clock_ is a reference, so the clock must stay alive as long as the device.
TFiscalPrinterDevice::TFiscalPrinterDevice(std::shared_ptr<link::IPrinterConnection> link,
                                           TDeviceOptions options)
    : link_(std::move(link)),
      models_(options.models ? std::move(options.models) : BuiltInPrinterModels()),
      statusCommand_(options.statusCommand),
      printWaitTimeoutMs_(options.printWaitTimeoutMs),
      stop_(std::move(options.stop)),
      clock_(options.clock ? *options.clock : common::SystemClock()) {}

TFiscalPrinterDevice::~TFiscalPrinterDevice() = default;

// Expects an answer of two leading bytes, then the payload, then one trailing byte; the payload
// must begin with the echoed command code. RxData gets the raw answer first, so it still holds
// that answer when a check below throws.
int TFiscalPrinterDevice::SendCommand(TCommandRec& command) {
  std::string answer;
  link_->Send(command.Timeout, command.TxData, answer);
  command.RxData = answer;
  if (answer.size() <= 3) throw ECommunicationError("Invalid answer length");
  // Example: a 7-byte answer leaves 4 bytes from offset 2, namely the code, the result and two
  // data bytes. The length check above keeps this at least one byte long.
  const std::string data = answer.substr(2, answer.size() - 3);
  if (static_cast<uint8_t>(data[0]) != command.Code) {
    throw ECommunicationError("Invalid answer code");
  }
  // A payload holding only the code byte counts as result 0 with empty data.
  command.ResultCode = data.size() > 1 ? static_cast<uint8_t>(data[1]) : 0;
  command.RxData = data.size() > 2 ? data.substr(2) : std::string();
  return command.ResultCode;
}

// Repeat is cleared before each send, so the loop ends unless the handler sets it again; an
// exception from SendCommand ends it too.
int TFiscalPrinterDevice::SendCommandRepeat(TCommandRec& command) {
  do {
    command.Repeat = false;
    SendCommand(command);
    if (onCommand_) onCommand_(*this, command);
  } while (command.Repeat);
  return command.ResultCode;
}

int TFiscalPrinterDevice::Execute(const std::string& data, std::string& answer) {
  TCommandRec command;
  // The first byte of data is the command code that SendCommand checks against the answer; empty
  // data uses code 0.
  command.Code = data.empty() ? 0 : static_cast<uint8_t>(data[0]);
  command.TxData = protocol::TPrinterFrame::Encode(data);
  command.Timeout = kAnswerTimeoutMs;
  const int resultCode = SendCommandRepeat(command);
  answer = command.RxData;
  return resultCode;
}

int TFiscalPrinterDevice::ExecuteStream(protocol::TBinStream& stream) {
  std::string answer;
  const int resultCode = Execute(stream.GetData(), answer);
  stream.SetData(answer);
  return resultCode;
}

// Unlike ExecuteStream, puts the result code before the answer, so a reader sees it even when it
// is nonzero; neither method checks the code.
int TFiscalPrinterDevice::ExecuteStreamWithCode(protocol::TBinStream& stream) {
  std::string answer;
  const int resultCode = Execute(stream.GetData(), answer);
  stream.SetData(std::string(1, static_cast<char>(resultCode)) + answer);
  return resultCode;
}

std::string TFiscalPrinterDevice::ExecuteChecked(const std::string& data) {
  std::string answer;
  Check(Execute(data, answer));
  return answer;
}

void TFiscalPrinterDevice::Check(int resultCode) const {
  if (resultCode != 0) throw EFiscalPrinterException(protocol::GetResultText(resultCode));
}

// The code byte goes before the encoded request; on a nonzero result the stream is not decoded,
// but ResultCode is still recorded.
int TFiscalPrinterDevice::ExecuteCommand(TPrinterCommand& command) {
  protocol::TBinStream stream;
  command.EncodeRequest(stream);
  std::string answer;
  const int resultCode =
      Execute(std::string(1, static_cast<char>(command.GetCode())) + stream.GetData(), answer);
  stream.SetData(answer);
  command.ResultCode = resultCode;
  if (resultCode == 0) command.DecodeAnswer(stream);
  return resultCode;
}

// The request starts with the code byte, then the current password as a 4-byte integer in
// TBinStream's byte order.
protocol::TBinStream TFiscalPrinterDevice::Request(uint8_t code) const {
  protocol::TBinStream stream;
  stream.WriteByte(code);
  stream.WriteInt(4, password_);
  return stream;
}

std::string TFiscalPrinterDevice::Run(protocol::TBinStream& request) {
  return ExecuteChecked(request.GetData());
}

void TFiscalPrinterDevice::RunCommand(TPasswordCommand& command) {
  command.Password = password_;
  Check(ExecuteCommand(command));
}

void TFiscalPrinterDevice::Simple(uint8_t code, const char* name) {
  LogOperation(name);
  protocol::TBinStream request = Request(code);
  Run(request);
}

void TFiscalPrinterDevice::WithByte(uint8_t code, const std::string& logText, int value) {
  common::Log().Debug(logText);
  protocol::TBinStream request = Request(code);
  request.WriteByte(static_cast<uint8_t>(value));
  Run(request);
}

int TFiscalPrinterDevice::FirstByte(const std::string& answer) {
  return answer.empty() ? 0 : static_cast<uint8_t>(answer[0]);
}

void TFiscalPrinterDevice::RequireLength(const std::string& answer, size_t length) {
  if (answer.size() < length) throw ECommunicationError("Answer data length is too short");
}

// Keeps at most the first 11 bytes of the checked answer; ReadShortStatus reads 5 of them: a byte,
// a word, a byte and a byte.
std::string TFiscalPrinterDevice::GetShortStatus() {
  LogOperation("GetShortStatus");
  protocol::TBinStream request = Request(kGetShortStatus);
  return Run(request).substr(0, 11);
}

TLongPrinterStatus TFiscalPrinterDevice::GetLongStatus() {
  common::Log().Debug("TFiscalPrinterDevice.GetLongStatus");
  TLongStatusCommand command;
  RunCommand(command);
  return command.Status;
}

int TFiscalPrinterDevice::ContinuePrint() {
  LogOperation("ContinuePrint");
  protocol::TBinStream request = Request(kContinuePrint);
  return FirstByte(Run(request));
}

TPrinterStatus TFiscalPrinterDevice::ReadShortStatus() {
  protocol::TBinStream answer(GetShortStatus());
  TPrinterStatus status;
  status.OperatorNumber = answer.ReadByte();
  status.Flags = ExpandStatusFlags(answer.ReadWord());
  status.Mode = answer.ReadByte();
  status.Submode = answer.ReadByte();
  return status;
}

TPrinterStatus TFiscalPrinterDevice::ReadLongStatus() {
  const TLongPrinterStatus longStatus = GetLongStatus();
  TPrinterStatus status;
  status.OperatorNumber = longStatus.OperatorNumber;
  status.Flags = ExpandStatusFlags(longStatus.Flags);
  status.Mode = longStatus.Mode;
  status.Submode = longStatus.Submode;
  return status;
}

// 0 lets the model decide (short status when it reports CapShortEcrStatus, long otherwise), 1
// forces short, and any other value forces long.
TPrinterStatus TFiscalPrinterDevice::ReadStatus() {
  switch (statusCommand_) {
    case 0:
      return model_.CapShortEcrStatus ? ReadShortStatus() : ReadLongStatus();
    case 1:
      return ReadShortStatus();
    default:
      return ReadLongStatus();
  }
}

// A limit of 0 or less means no deadline; otherwise, at clock 1000 with a limit of 30000, the
// deadline is 31000.
std::optional<int64_t> TFiscalPrinterDevice::PrintWaitDeadline() {
  if (printWaitTimeoutMs_ <= 0) return std::nullopt;
  return clock_.NowMs() + printWaitTimeoutMs_;
}

// The stop request is checked first, so it wins over a passed deadline; the timeout text states
// the configured limit, not the time spent.
void TFiscalPrinterDevice::CheckPrintWait(std::optional<int64_t> deadlineMs) {
  if (stop_.stop_requested()) throw std::runtime_error(kStoppingText);
  if (deadlineMs && clock_.NowMs() >= *deadlineMs) {
    throw std::runtime_error(PrintWaitTimeoutText(printWaitTimeoutMs_));
  }
}

// Each pass checks stop and deadline before reading status. After ContinuePrint it polls again at
// once; it sleeps 100 ms only while printing. It returns any submode it does not list.
TPrinterStatus TFiscalPrinterDevice::PollWhilePrinting(std::optional<int64_t> deadlineMs) {
  for (;;) {
    CheckPrintWait(deadlineMs);
    const TPrinterStatus status = ReadStatus();
    switch (status.Submode) {
      case kSubmodeReady:
        return status;
      case kSubmodePaperOut:
      case kSubmodePaperOutAfterPrint:
        throw std::runtime_error(kPaperOutText);
      case kSubmodeAwaitingContinue:
        ContinuePrint();
        break;
      case kSubmodePrinting:
      case kSubmodePrintingLong:
        clock_.SleepMs(kPollIntervalMs);
        break;
      default:
        return status;
    }
  }
}

// Each call starts its own deadline from now.
TPrinterStatus TFiscalPrinterDevice::WaitForPrinting() {
  return PollWhilePrinting(PrintWaitDeadline());
}

// Any other result clears the tracker, so the next 50h starts a fresh limit. Example: with a 30000
// limit and a first 50h at 5000, it repeats until a 50h arrives at 35000 or later, which is then
// left in ResultCode. With no limit, it repeats for as long as the printer answers 50h.
void TFiscalPrinterDevice::RepeatWhileStillPrinting(TCommandRec& command) {
  if (command.ResultCode != protocol::kResultStillPrinting) {
    stillPrintingSinceMs_ = -1;
    return;
  }
  if (stillPrintingSinceMs_ < 0) stillPrintingSinceMs_ = clock_.NowMs();
  if (printWaitTimeoutMs_ > 0 && clock_.NowMs() - stillPrintingSinceMs_ >= printWaitTimeoutMs_) {
    stillPrintingSinceMs_ = -1;
    return;
  }
  WaitForPrinting();
  clock_.SleepMs(kPollIntervalMs);
  command.Repeat = true;
}

// One deadline covers every poll, including those made while mode 11, 12 or 14 persists, with 100
// ms between them.
TPrinterStatus TFiscalPrinterDevice::WaitForPrintEnd() {
  const std::optional<int64_t> deadlineMs = PrintWaitDeadline();
  for (;;) {
    const TPrinterStatus status = PollWhilePrinting(deadlineMs);
    if (!IsLongReportMode(status.Mode)) return status;
    clock_.SleepMs(kPollIntervalMs);
  }
}

}  // namespace fiscal::device
