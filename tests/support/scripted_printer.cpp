/*
 * Plays the printer side of a serial exchange on a pseudo-terminal from a background thread while
 * the test thread drives the host. The two threads synchronise through mutex_ and progress_. Run
 * must come first: it fixes steps_ and starts Serve, which updates received_, served_ and holding_
 * under the lock and wakes every waiter after each change. Received joins the thread, so it
 * returns only after the script has ended.
 */
#include "support/scripted_printer.h"

#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"

namespace testing_support {

namespace {
constexpr int kStepTimeoutMs = 3000;
constexpr int kQuietMs = 150;
}  // namespace

std::string Bytes(const std::string& hex) { return fiscal::protocol::HexToStr(hex); }

std::vector<TScriptedPrinter::TStep> Exchanges(
    const std::vector<std::pair<std::string, std::string>>& commandsAndAnswers) {
  std::vector<TScriptedPrinter::TStep> steps;
  for (const auto& [command, answer] : commandsAndAnswers) {
    // Each pair adds three steps, so two pairs give six, and WaitUntilServed(3, ...) means the
    // first exchange is done.
    steps.push_back({Bytes("05"), Bytes("15")});
    steps.push_back({fiscal::protocol::TPrinterFrame::Encode(command),
                     Bytes("06") + fiscal::protocol::TPrinterFrame::Encode(answer)});
    steps.push_back({Bytes("06"), ""});
  }
  return steps;
}

TScriptedPrinter::TScriptedPrinter() = default;

TScriptedPrinter::~TScriptedPrinter() {
  // Release comes first because a Serve thread waiting on a held step would otherwise never
  // finish, and join would hang.
  Release();
  if (thread_.joinable()) thread_.join();
}

void TScriptedPrinter::Run(std::vector<TStep> steps) {
  steps_ = std::move(steps);
  thread_ = std::jthread([this] { Serve(); });
}

void TScriptedPrinter::Serve() {
  for (const auto& step : steps_) {
    const std::string got = pty_.ReadExactly(step.expect.size(), kStepTimeoutMs);
    {
      std::scoped_lock lock(mutex_);
      received_ += got;
    }
    // A short read means the host sent too little within kStepTimeoutMs. The script stops here,
    // and served_ stays below the number of steps.
    if (got.size() < step.expect.size()) return;
    if (step.held) {
      std::unique_lock lock(mutex_);
      holding_ = true;
      progress_.notify_all();
      // released_ is never reset, so after one Release every later held step replies at once.
      progress_.wait(lock, [this] { return released_; });
      holding_ = false;
    }
    if (!step.reply.empty()) pty_.Write(step.reply);
    std::scoped_lock lock(mutex_);
    ++served_;
    progress_.notify_all();
  }
}

std::string TScriptedPrinter::Received() {
  if (thread_.joinable()) thread_.join();
  // Anything the host sent beyond the script.
  for (std::string more; !(more = pty_.Read(4096, kQuietMs)).empty();) received_ += more;
  std::scoped_lock lock(mutex_);
  return received_;
}

bool TScriptedPrinter::WaitUntilServed(size_t count, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return served_ >= count; });
}

bool TScriptedPrinter::WaitUntilHeld(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return holding_; });
}

void TScriptedPrinter::Release() {
  std::scoped_lock lock(mutex_);
  released_ = true;
  progress_.notify_all();
}

std::string TScriptedPrinter::Expected() const {
  std::string all;
  for (const auto& step : steps_) all += step.expect;
  return all;
}

}  // namespace testing_support
