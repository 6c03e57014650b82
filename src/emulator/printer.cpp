/*
 * Wraps the printer state with command dispatch and persistence. Execute splits a command into
 * code and parameters, Run looks the code up and checks length, password and printing
 * preconditions before calling the handler. The answer is the code, the result byte and the
 * handler's fields. After each command the state is serialized and written to the state file only
 * when its text differs from what was last saved. The tapes are built before the state that refers
 * to them, as the member order of the class requires.
 */
#include "emulator/printer.h"

#include <exception>
#include <utility>

#include "common/log_file.h"
#include "emulator/command_table.h"
#include "emulator/result_codes.h"
#include "emulator/state_file.h"

namespace emulator {

namespace {

std::unique_ptr<TPaperTape> MakeTape(const std::string& fileName) {
  // An empty name gives a tape kept only in memory.
  return fileName.empty() ? std::make_unique<TPaperTape>() : std::make_unique<TPaperTape>(fileName);
}

}  // namespace

TPrinter::TPrinter(TPrinterConfig config, const TPrinterFiles& files)
    : tape_(MakeTape(files.tape)),
      slipTape_(MakeTape(files.slipTape)),
      state_(std::move(config), *tape_, *slipTape_),
      stateFile_(files.state) {
  if (stateFile_.empty()) return;
  if (const auto saved = ReadStateFile(stateFile_)) {
    try {
      LoadState(*saved, state_);
    } catch (const EStateFile& error) {
      throw EStateFile("The state file " + stateFile_ + " is not frsim's: " + error.what());
    }
    // Keeping the file's text lets the first command skip writing when the loaded state has not
    // changed.
    savedState_ = *saved;
  }
}

std::optional<int> TPrinter::TakeNewLineBaudRate() {
  // std::exchange hands out the pending speed and clears it, so each change is reported once.
  return std::exchange(state_.newLineBaudRate, std::nullopt);
}

void TPrinter::Advance() { state_.mechanism.Advance(); }

std::string TPrinter::Execute(std::string_view command) {
  // No code to echo: answer as to an unknown command 00h.
  const uint8_t code = command.empty() ? 0 : static_cast<uint8_t>(command[0]);
  std::string fields;
  // An empty command gets code 0 with kNotSupported and no fields.
  const uint8_t result = command.empty() ? kNotSupported : Run(code, command.substr(1), fields);
  std::string answer{static_cast<char>(code), static_cast<char>(result)};
  // The state is written before the answer is returned, so a changed state is on disk before the
  // host sees the result.
  if (!stateFile_.empty()) SaveStateIfChanged();
  return answer + fields;
}

void TPrinter::SaveStateIfChanged() {
  std::string text = SaveState(state_);
  // savedState_ moves on only after a successful write, so a failed write is retried on the next
  // command even if nothing else changed.
  if (text == savedState_) return;
  try {
    WriteStateFile(stateFile_, text);
    savedState_ = std::move(text);
  } catch (const EStateFile& error) {
    // The printer goes on; the next change tries again.
    common::Log().Error("frsim: the state was not saved", error);
  }
}

uint8_t TPrinter::Run(uint8_t code, std::string_view parameters, std::string& fields) {
  const TCommandInfo* info = FindCommand(code);
  if (info == nullptr) return kNotSupported;
  // Parameters shorter than the command's declared length are refused before anything is read or
  // changed; longer ones are accepted.
  if (parameters.size() < static_cast<size_t>(info->length)) return kIncorrectParameters;
  // Printing catches up to now before the paper and busy checks below read the mechanism.
  state_.mechanism.Advance();

  TRequest request(parameters);
  // A zero-password command still consumes its 4 password bytes so the fields after them are read
  // from the right offset.
  if (info->password == EPassword::kZero) request.Raw(4);
  if (info->password == EPassword::kOperator) {
    const auto password = static_cast<uint32_t>(request.Int(4));
    const auto it = state_.config.passwords.find(password);
    if (it == state_.config.passwords.end()) return kInvalidPassword;
    // The operator number is recorded before the handler runs, so it stays even when the handler
    // refuses.
    state_.operatorNumber = it->second;
  }
  if (info->printing || info->slip) {
    // Nothing prints with a date that is neither confirmed nor withdrawn, or during a test run.
    if (state_.clock.PendingDate()) return kConfirmDateAndTime;
    if (state_.testRunning) return kNotSupportedInMode;
  }
  if (info->printing) {
    // Paper out is checked first, so with the paper out and lines still queued the answer is
    // kNoReceiptPaper rather than kPreviousCommandPrinting.
    if (state_.mechanism.PaperOut()) return kNoReceiptPaper;
    if (state_.mechanism.Submode() == kSubmodeAwaitingContinue) return kWaitingForContinuePrint;
    if (state_.mechanism.Busy()) return kPreviousCommandPrinting;
  }
  // A refusal carries its own result code; any other exception becomes kInternalError, which keeps
  // Execute from raising. fields are set only on success.
  try {
    fiscal::protocol::TBinStream answer;
    info->handler(state_, request, answer);
    fields = answer.GetData();
    return kOk;
  } catch (const ERefused& refusal) {
    return refusal.Code();
  } catch (const std::exception& error) {
    common::Log().Error("frsim: command failed", error);
    return kInternalError;
  }
}

}  // namespace emulator
