#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace common {
class IClock;
}

namespace frserver::core {

// The server's main thread: one thread that runs posted tasks and tasks due by the clock, one at
// a time and in order. Timer events and change notifications run here.
class TExecutor {
 public:
  using TTask = std::function<void()>;
  using TScheduleId = uint64_t;

  explicit TExecutor(common::IClock& clock);
  // Stops the thread; tasks not yet run are dropped.
  ~TExecutor();
  TExecutor(const TExecutor&) = delete;
  TExecutor& operator=(const TExecutor&) = delete;

  common::IClock& Clock() { return clock_; }
  void Post(TTask task);
  // Runs the task once the clock reads dueMs or later.
  TScheduleId ScheduleAt(int64_t dueMs, TTask task);
  void Cancel(TScheduleId id);
  // Returns when everything posted before and everything due by the clock now has run (a manual
  // clock that was moved on is looked at again). On the executor's own thread it returns at once.
  void Sync();
  bool OnExecutorThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run(std::stop_token stop);

  common::IClock& clock_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<TTask> tasks_;
  // Due time and id to task: ordered by due time, then by the order of scheduling.
  std::map<std::pair<int64_t, TScheduleId>, TTask> schedule_;
  TScheduleId nextId_ = 1;
  bool changed_ = false;  // a task was posted or scheduled since the thread last looked
  std::jthread thread_;   // last: stopped and joined first
};

}  // namespace frserver::core
