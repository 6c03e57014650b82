/*
 * Runs periodic timers on the main executor. The TTimer setters change fields under the shared
 * mutex and post a Start or Stop by id, so the executor, not the caller, does the scheduling.
 * Start, Stop and Fire look the timer up by id and return if it is gone. Fire reschedules before
 * it runs the event and releases the mutex during the call. It marks firing_ so that a destructor
 * on another thread can wait for the event to end.
 */
#include "frserver/core/timers.h"

#include <algorithm>

#include "common/clock.h"

namespace frserver::core {

TTimers::TTimers(TExecutor& executor) : executor_(executor) {}

TTimers::~TTimers() { executor_.Sync(); }

TTimer* TTimers::Find(int32_t id) {
  const auto it = std::find_if(timers_.begin(), timers_.end(),
                               [id](const TTimer* timer) { return timer->id_ == id; });
  return it == timers_.end() ? nullptr : *it;
}

bool TTimers::ShouldRun(const TTimer& timer) const {
  return timer.interval_ != 0 && timer.enabled_ && timer.onTimer_;
}

void TTimers::Apply(TTimer& timer) {
  const int32_t id = timer.id_;
  if (ShouldRun(timer)) {
    executor_.Post([this, id] { Start(id); });
  } else if (timer.running_ != 0) {
    executor_.Post([this, id] { Stop(id); });
  }
}

void TTimers::Start(int32_t id) {
  std::scoped_lock lock(mutex_);
  TTimer* timer = Find(id);
  if (!timer) return;
  // A pending schedule is replaced, so a restart counts a full interval from now.
  if (timer->running_ != 0) executor_.Cancel(timer->running_);
  timer->running_ = 0;
  // The conditions may have ceased since the start was asked for, with no stop asked since.
  if (!ShouldRun(*timer)) return;
  timer->running_ =
      executor_.ScheduleAt(executor_.Clock().NowMs() + timer->interval_, [this, id] { Fire(id); });
}

void TTimers::Stop(int32_t id) {
  std::scoped_lock lock(mutex_);
  TTimer* timer = Find(id);
  if (!timer || timer->running_ == 0) return;
  executor_.Cancel(timer->running_);
  timer->running_ = 0;
}

void TTimers::Fire(int32_t id) {
  std::unique_lock lock(mutex_);
  TTimer* timer = Find(id);
  // A timer whose running_ is already 0 has been stopped or destroyed, and this event is dropped.
  if (!timer || timer->running_ == 0) return;
  // The next period counts from now: events a late clock missed are not made up.
  timer->running_ =
      executor_.ScheduleAt(executor_.Clock().NowMs() + timer->interval_, [this, id] { Fire(id); });
  const TTimer::TOnTimer onTimer = timer->onTimer_;
  firing_ = id;
  // The lock is released so the event may call the setters, which take mutex_. onTimer is a copy,
  // so SetOnTimer during the call leaves the running function alone.
  lock.unlock();
  onTimer(*timer);
  lock.lock();
  firing_ = 0;
  eventDone_.notify_all();
}

TTimer::TTimer(TTimers& timers) : timers_(timers) {
  std::scoped_lock lock(timers_.mutex_);
  id_ = timers_.nextId_++;
  timers_.timers_.push_back(this);
}

TTimer::~TTimer() {
  std::unique_lock lock(timers_.mutex_);
  std::erase(timers_.timers_, this);
  if (running_ != 0) timers_.executor_.Cancel(running_);
  running_ = 0;
  // No wait is made on the executor thread. If the timer is destroyed from its own event, firing_
  // still holds its id and the wait would never end.
  if (!timers_.executor_.OnExecutorThread()) {
    timers_.eventDone_.wait(lock, [this] { return timers_.firing_ != id_; });
  }
}

void TTimer::SetEnabled(bool enabled) {
  std::scoped_lock lock(timers_.mutex_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  timers_.Apply(*this);
}

void TTimer::SetInterval(uint32_t milliseconds) {
  std::scoped_lock lock(timers_.mutex_);
  if (interval_ == milliseconds) return;
  interval_ = milliseconds;
  timers_.Apply(*this);
}

void TTimer::SetOnTimer(TOnTimer onTimer) {
  std::scoped_lock lock(timers_.mutex_);
  onTimer_ = std::move(onTimer);
  timers_.Apply(*this);
}

bool TTimer::Running() const {
  std::scoped_lock lock(timers_.mutex_);
  return running_ != 0;
}

}  // namespace frserver::core
