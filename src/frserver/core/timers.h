#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "frserver/core/executor.h"

namespace frserver::core {

class TTimer;

// The server's timers. Changes only post start and stop requests to the main executor; the
// periods are kept and the events run there, in order with the other main-thread work.
class TTimers {
 public:
  explicit TTimers(TExecutor& executor);
  // Every timer is gone by now; the start and stop requests still queued are run out.
  ~TTimers();
  TTimers(const TTimers&) = delete;
  TTimers& operator=(const TTimers&) = delete;

 private:
  friend class TTimer;
  // With mutex_ held: posts a start when the timer should run, a stop when it runs and should not.
  void Apply(TTimer& timer);
  TTimer* Find(int32_t id);
  bool ShouldRun(const TTimer& timer) const;
  // On the executor.
  void Start(int32_t id);
  void Stop(int32_t id);
  void Fire(int32_t id);

  TExecutor& executor_;
  std::mutex mutex_;
  std::condition_variable eventDone_;
  std::vector<TTimer*> timers_;
  int32_t nextId_ = 1;
  int32_t firing_ = 0;  // the timer whose event runs now
};

// A periodic timer: while enabled, with an interval and an event, the event runs on the main
// executor once per interval. Starting it again starts a full period anew.
class TTimer {
 public:
  using TOnTimer = std::function<void(TTimer&)>;

  explicit TTimer(TTimers& timers);
  // Stops the timer; waits for its event if that runs on another thread.
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int32_t Id() const { return id_; }
  // These apply the change only when the value changes; SetOnTimer always applies it.
  void SetEnabled(bool enabled);
  void SetInterval(uint32_t milliseconds);
  void SetOnTimer(TOnTimer onTimer);
  // True once the executor has started it and until it has stopped it.
  bool Running() const;

 private:
  friend class TTimers;
  TTimers& timers_;
  int32_t id_;
  TExecutor::TScheduleId running_ = 0;  // the next event's schedule; 0 when stopped
  bool enabled_ = false;
  uint32_t interval_ = 1000;
  TOnTimer onTimer_;
};

}  // namespace frserver::core
