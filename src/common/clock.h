#pragma once

#include <cstdint>
#include <mutex>

namespace common {

// Broken-down local time with milliseconds, as the log and the session list show it.
struct TLocalTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Every wait and every time of day goes through this, so tests can run long waits instantly.
class IClock {
 public:
  virtual ~IClock() = default;
  // Monotonic milliseconds from an arbitrary origin.
  virtual int64_t NowMs() = 0;
  virtual TLocalTime LocalNow() = 0;
  virtual void SleepMs(int64_t ms) = 0;
};

class TSystemClock final : public IClock {
 public:
  int64_t NowMs() override;
  TLocalTime LocalNow() override;
  void SleepMs(int64_t ms) override;
};

// A clock that only moves when told to; a sleep moves it by the time slept and returns at once.
class TManualClock final : public IClock {
 public:
  explicit TManualClock(TLocalTime start = {2026, 12, 7, 10, 59, 14, 123});
  int64_t NowMs() override;
  TLocalTime LocalNow() override;
  void SleepMs(int64_t ms) override;

  void Advance(int64_t ms);
  void SetLocal(TLocalTime time);
  int64_t SleptMs() const;

 private:
  mutable std::mutex mutex_;
  int64_t nowMs_ = 0;
  int64_t localOffsetMs_ = 0;  // milliseconds since startLocal_
  int64_t sleptMs_ = 0;
  TLocalTime startLocal_;
};

// The one system clock: it has no state, so every part may share it.
IClock& SystemClock();

}  // namespace common
