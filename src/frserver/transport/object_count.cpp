/*
 * A mutex-guarded count: tokens raise and lower it, WaitForZero waits on the condition variable,
 * and Lower, on reaching zero, wakes the waiters and runs onZero outside the lock.
 */
#include "frserver/transport/object_count.h"

#include <chrono>

namespace frserver::transport {

size_t TObjectCount::Count() const {
  std::scoped_lock lock(mutex_);
  return count_;
}

void TObjectCount::SetOnZero(std::function<void()> onZero) {
  std::scoped_lock lock(mutex_);
  onZero_ = std::move(onZero);
}

bool TObjectCount::WaitForZero(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return zero_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return count_ == 0; });
}

void TObjectCount::Raise() {
  std::scoped_lock lock(mutex_);
  ++count_;
}

void TObjectCount::Lower() {
  std::function<void()> onZero;
  {
    std::scoped_lock lock(mutex_);
    if (--count_ != 0) return;
    // Copied under the lock, so SetOnZero may replace it while this copy runs.
    onZero = onZero_;
  }
  zero_.notify_all();
  if (onZero) onZero();
}

}  // namespace frserver::transport
