/*
 * Provides two IClock implementations. TSystemClock reads the steady clock for NowMs and converts
 * the system clock to broken-down local time for LocalNow. TManualClock keeps counters under one
 * mutex that change only through SleepMs and Advance, and derives its local time as a start time
 * plus an offset. Both clocks share FromTimePoint and ToTimePoint, which convert through time_t
 * with localtime_r and mktime.
 */
#include "common/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace common {

namespace {

TLocalTime FromTimePoint(std::chrono::system_clock::time_point point) {
  const auto sinceEpoch = point.time_since_epoch();
  // duration_cast truncates, so the whole seconds go to localtime_r and the remainder is taken
  // separately below.
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  std::tm parts{};
  localtime_r(&seconds, &parts);
  // The millisecond field is the remainder of the total, e.g. 1234567 ms since the epoch gives
  // 567.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,       parts.tm_hour,
          parts.tm_min,         parts.tm_sec,     static_cast<int>(ms)};
}

std::chrono::system_clock::time_point ToTimePoint(const TLocalTime& time) {
  std::tm parts{};
  parts.tm_year = time.year - 1900;
  parts.tm_mon = time.month - 1;
  parts.tm_mday = time.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  // -1 lets mktime decide for itself whether daylight saving applies to this date.
  parts.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&parts)) +
         std::chrono::milliseconds(time.millisecond);
}

}  // namespace

int64_t TSystemClock::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TLocalTime TSystemClock::LocalNow() { return FromTimePoint(std::chrono::system_clock::now()); }

void TSystemClock::SleepMs(int64_t ms) {
  // Zero or negative waits return at once instead of reaching sleep_for.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TManualClock::TManualClock(TLocalTime start) : startLocal_(start) {}

int64_t TManualClock::NowMs() {
  std::scoped_lock lock(mutex_);
  return nowMs_;
}

TLocalTime TManualClock::LocalNow() {
  std::scoped_lock lock(mutex_);
  // The offset is added to the start time and converted back, so carries roll over: 90000 ms after
  // 10:59:14.123 reads 11:00:44.123.
  return FromTimePoint(ToTimePoint(startLocal_) + std::chrono::milliseconds(localOffsetMs_));
}

void TManualClock::SleepMs(int64_t ms) {
  std::scoped_lock lock(mutex_);
  // Only sleeps add to sleptMs_, so SleptMs reports waiting time and leaves out Advance calls.
  sleptMs_ += ms;
  nowMs_ += ms;
  localOffsetMs_ += ms;
}

void TManualClock::Advance(int64_t ms) {
  std::scoped_lock lock(mutex_);
  nowMs_ += ms;
  localOffsetMs_ += ms;
}

void TManualClock::SetLocal(TLocalTime time) {
  std::scoped_lock lock(mutex_);
  startLocal_ = time;
  // nowMs_ is left alone, so monotonic time keeps going while the time of day jumps.
  localOffsetMs_ = 0;
}

int64_t TManualClock::SleptMs() const {
  std::scoped_lock lock(mutex_);
  return sleptMs_;
}

IClock& SystemClock() {
  static TSystemClock clock;
  return clock;
}

}  // namespace common
