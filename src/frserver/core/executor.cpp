#include "frserver/core/executor.h"

#include <future>

#include "common/clock.h"
#include "common/log_file.h"

namespace frserver::core {

namespace {
// The clock is looked at again at least this often, in real time, so a clock that is moved on
// (a manual clock in tests, a system clock after a suspend) never leaves a task waiting long.
constexpr int64_t kLookAgainMs = 200;
}  // namespace

TExecutor::TExecutor(common::IClock& clock)
    : clock_(clock), thread_([this](std::stop_token stop) { Run(stop); }) {}

TExecutor::~TExecutor() {
  thread_.request_stop();
  wake_.notify_all();
}

void TExecutor::Post(TTask task) {
  {
    std::scoped_lock lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_ = true;
  }
  wake_.notify_all();
}

TExecutor::TScheduleId TExecutor::ScheduleAt(int64_t dueMs, TTask task) {
  TScheduleId id = 0;
  {
    std::scoped_lock lock(mutex_);
    id = nextId_++;
    schedule_.emplace(std::make_pair(dueMs, id), std::move(task));
    changed_ = true;
  }
  wake_.notify_all();
  return id;
}

void TExecutor::Cancel(TScheduleId id) {
  std::scoped_lock lock(mutex_);
  std::erase_if(schedule_, [id](const auto& entry) { return entry.first.second == id; });
}

void TExecutor::Sync() {
  if (OnExecutorThread()) return;
  std::promise<void> done;
  auto finished = done.get_future();
  Post([&done] { done.set_value(); });
  finished.wait();
}

void TExecutor::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    TTask task;
    changed_ = false;
    const int64_t now = clock_.NowMs();
    // Tasks due by the clock first, so that a Sync after moving the clock sees them done.
    if (!schedule_.empty() && schedule_.begin()->first.first <= now) {
      task = std::move(schedule_.begin()->second);
      schedule_.erase(schedule_.begin());
    } else if (!tasks_.empty()) {
      task = std::move(tasks_.front());
      tasks_.pop_front();
    } else {
      int64_t waitMs = kLookAgainMs;
      if (!schedule_.empty()) waitMs = std::min(waitMs, schedule_.begin()->first.first - now);
      wake_.wait_for(lock, stop, std::chrono::milliseconds(waitMs), [this] { return changed_; });
      continue;
    }
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      common::Log().Error("Main thread task failed", error);
    }
    lock.lock();
  }
}

}  // namespace frserver::core
