// The printer's clock: the time is set at once, a new date only once it is confirmed.
#include "emulator/command_checks.h"
#include "emulator/command_table.h"

namespace emulator {

using fiscal::protocol::TBinStream;

void SetTime(TPrinterState& state, TRequest& request, TBinStream&) {
  const int hour = request.Byte();
  const int minute = request.Byte();
  const int second = request.Byte();
  Require(hour < 24 && minute < 60 && second < 60, kIncorrectParameters);
  RequireNoDocument(state);
  state.clock.SetTime(hour, minute, second);
}

void SetDate(TPrinterState& state, TRequest& request, TBinStream&) {
  const TDate date = DateFromBytes(request.Raw(3));
  Require(IsValidDate(date), kInvalidDate);
  RequireNoDocument(state);
  // The fiscal memory's records follow each other in time.
  const auto last = state.fiscalMemory.LastRecordDate();
  Require(!last || date >= *last, kDateBeforeLastRecord);
  state.clock.SetDate(date);
}

void ConfirmDate(TPrinterState& state, TRequest& request, TBinStream&) {
  RequireNoDocument(state);
  const TDate date = DateFromBytes(request.Raw(3));
  Require(state.clock.PendingDate().has_value(), kNotSupportedInMode);
  Require(date == *state.clock.PendingDate(), kDateDoesNotMatch);
  state.clock.ConfirmDate();
}

}  // namespace emulator
