#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/clock.h"

namespace emulator {

// A calendar date; fields in this order so that dates compare as they follow each other.
struct TDate {
  int year = 2000;
  int month = 1;
  int day = 1;
  auto operator<=>(const TDate&) const = default;
};

struct TDateTime {
  TDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The printer's date as it travels: day, month, year - 2000.
TDate DateFromBytes(const std::string& bytes);
std::string DateToBytes(const TDate& date);
bool IsValidDate(const TDate& date);
// "07.12.26"
std::string DateText(const TDate& date);

// The printer's own clock: the clock it is given, moved by what SetTime and SetDate set, and
// running on from there. A new date waits for its confirmation before it counts.
class TPrinterClock {
 public:
  explicit TPrinterClock(common::IClock& clock) : clock_(clock) {}

  TDateTime Now() const;
  // Moves the time of day; the date stays.
  void SetTime(int hour, int minute, int second);
  void SetDate(const TDate& date) { pendingDate_ = date; }
  const std::optional<TDate>& PendingDate() const { return pendingDate_; }
  // The waiting date takes effect; the time of day stays.
  void ConfirmDate();

  // How far the printer's clock is from the clock it is given; kept across restarts.
  int64_t OffsetSeconds() const { return offsetSeconds_; }
  void Restore(int64_t offsetSeconds, std::optional<TDate> pendingDate);

 private:
  void MoveTo(const TDateTime& wanted);

  common::IClock& clock_;
  int64_t offsetSeconds_ = 0;
  std::optional<TDate> pendingDate_;
};

}  // namespace emulator
