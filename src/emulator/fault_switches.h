#pragma once

#include <atomic>

namespace emulator {

// Link faults asked for from any thread; the link side takes each one when it applies.
class TFaultSwitches {
 public:
  void NakNextFrames(int count) { nakFrames_ = count > 0 ? count : 0; }
  void CorruptNextAnswerLrc() { corruptLrc_ = true; }
  void CutNextAnswer() { cutAnswer_ = true; }
  void SilentForEnq(int count) { silentEnqs_ = count > 0 ? count : 0; }

  // Each returns true once per fault asked for, and uses it up.
  bool TakeNakFrame() { return TakeOne(nakFrames_); }
  bool TakeCorruptLrc() { return corruptLrc_.exchange(false); }
  bool TakeCutAnswer() { return cutAnswer_.exchange(false); }
  bool TakeSilentEnq() { return TakeOne(silentEnqs_); }

 private:
  static bool TakeOne(std::atomic<int>& counter) {
    int left = counter.load();
    while (left > 0) {
      if (counter.compare_exchange_weak(left, left - 1)) return true;
    }
    return false;
  }

  std::atomic<int> nakFrames_{0};
  std::atomic<int> silentEnqs_{0};
  std::atomic<bool> corruptLrc_{false};
  std::atomic<bool> cutAnswer_{false};
};

}  // namespace emulator
