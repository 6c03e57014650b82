#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace frserver::transport {

// Counts the live client objects of one kind, so that a stop can wait for them to go and a
// server started on demand can end with the last one.
class TObjectCount {
 public:
  // Held by each object; its end lowers the count.
  class TToken {
   public:
    explicit TToken(TObjectCount& count) : count_(&count) { count.Raise(); }
    ~TToken() {
      if (count_) count_->Lower();
    }
    TToken(TToken&& other) noexcept : count_(other.count_) { other.count_ = nullptr; }
    TToken(const TToken&) = delete;
    TToken& operator=(const TToken&) = delete;
    TToken& operator=(TToken&&) = delete;

   private:
    TObjectCount* count_;
  };

  size_t Count() const;
  // Called, without the count's lock, each time the count falls to zero.
  void SetOnZero(std::function<void()> onZero);
  // True when the count is zero, or reached zero within the time.
  bool WaitForZero(int timeoutMs);

 private:
  void Raise();
  void Lower();

  mutable std::mutex mutex_;
  std::condition_variable zero_;
  size_t count_ = 0;
  std::function<void()> onZero_;
};

}  // namespace frserver::transport
