/*
 * Keeps the printer's clock as a signed offset in seconds from the given clock's local time, so it
 * runs on with that clock. Dates and times are turned into seconds since 1970-01-01 with
 * std::chrono calendar types and back. SetTime and ConfirmDate build the wanted moment, and MoveTo
 * adds its difference from now to the offset. Dates also travel as three bytes, day, month and
 * year - 2000, and print as dd.mm.yy.
 */
#include "emulator/printer_clock.h"

#include <chrono>
#include <cstdio>

namespace emulator {

namespace {

namespace chr = std::chrono;

constexpr int64_t kSecondsPerDay = 86400;

int64_t ToSeconds(const TDateTime& time) {
  const chr::sys_days days{chr::year{time.date.year} / time.date.month / time.date.day};
  // sys_days counts days from 1970-01-01, so 2000-01-01 00:00:10 gives 10957 * 86400 + 10 =
  // 946684810.
  return days.time_since_epoch().count() * kSecondsPerDay + time.hour * 3600 + time.minute * 60 +
         time.second;
}

TDateTime FromSeconds(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  // Division truncates toward zero, so before 1970 the remainder is brought into 0..86399 and the
  // day moved back: -1 gives 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const chr::year_month_day date{chr::sys_days{chr::days{days}}};
  return {{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
           static_cast<int>(static_cast<unsigned>(date.day()))},
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60)};
}

}  // namespace

TDate DateFromBytes(const std::string& bytes) {
  const auto byte = [&](size_t i) {
    // Missing bytes read as 0, so an empty string gives year 2000, month 0, day 0, which
    // IsValidDate rejects.
    return i < bytes.size() ? static_cast<int>(static_cast<unsigned char>(bytes[i])) : 0;
  };
  return {2000 + byte(2), byte(1), byte(0)};
}

std::string DateToBytes(const TDate& date) {
  return {static_cast<char>(date.day), static_cast<char>(date.month),
          static_cast<char>(date.year - 2000)};
}

bool IsValidDate(const TDate& date) {
  // ok() also rejects days past the end of the month, such as 29.02.2023.
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31 &&
         chr::year_month_day{chr::year{date.year} / date.month / date.day}.ok();
}

std::string DateText(const TDate& date) {
  char text[16];
  // % 100 keeps two digits per field, so year 2026 prints as 26.
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", date.day % 100, date.month % 100,
                date.year % 100);
  return text;
}

TDateTime TPrinterClock::Now() const {
  const common::TLocalTime now = clock_.LocalNow();
  return FromSeconds(ToSeconds({{now.year, now.month, now.day}, now.hour, now.minute, now.second}) +
                     offsetSeconds_);
}

void TPrinterClock::SetTime(int hour, int minute, int second) {
  TDateTime wanted = Now();
  wanted.hour = hour;
  wanted.minute = minute;
  wanted.second = second;
  MoveTo(wanted);
}

void TPrinterClock::ConfirmDate() {
  // With no pending date nothing changes, not even the offset.
  if (!pendingDate_) return;
  TDateTime wanted = Now();
  wanted.date = *pendingDate_;
  pendingDate_.reset();
  MoveTo(wanted);
}

void TPrinterClock::Restore(int64_t offsetSeconds, std::optional<TDate> pendingDate) {
  // Sets both values directly without reading the clock, as loading saved state needs.
  offsetSeconds_ = offsetSeconds;
  pendingDate_ = pendingDate;
}

void TPrinterClock::MoveTo(const TDateTime& wanted) {
  // Example: the printer reads 10:00:00 and 12:30:00 is wanted, so the offset grows by 9000
  // seconds on top of any earlier offset.
  offsetSeconds_ += ToSeconds(wanted) - ToSeconds(Now());
}

}  // namespace emulator
