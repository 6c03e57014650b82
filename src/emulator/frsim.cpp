/*
 * Connects a virtual printer to a byte line and serves that line on a background thread. The
 * constructor opens the line and builds the printer from the options. It gives the link protocol a
 * command runner and an after-answer hook, then starts the serving thread last. One mutex guards
 * the printer: the link thread holds it while running commands and while advancing when idle, and
 * every query here holds it too. A baud rate that a command asks for is taken under the lock but
 * set on the line outside it.
 */
#include "emulator/frsim.h"

#include <cstdio>

#include "common/log_file.h"
#include "emulator/pty_line.h"
#include "emulator/tty_line.h"
#include "fiscal/protocol/result_text.h"

namespace emulator {

namespace {

// A non-empty device path opens that tty at the given rate; otherwise a new pseudo-terminal uses
// the rate only for pacing.
std::unique_ptr<IByteLine> OpenLine(const TFrsimOptions& options) {
  if (!options.devicePath.empty()) {
    return std::make_unique<TTtyLine>(options.devicePath, options.baudRate);
  }
  auto line = std::make_unique<TPtyLine>();
  line->SetBaudRate(options.baudRate);
  return line;
}

// "frsim: 80h -> 55h Receipt is closed. Command is invalid"
void LogCommand(const std::string& answer) {
  char line[32];
  std::snprintf(line, sizeof line, "frsim: %.2Xh -> %.2Xh ", static_cast<uint8_t>(answer[0]),
                static_cast<uint8_t>(answer[1]));
  common::Log().Debug(line + fiscal::protocol::GetResultText(static_cast<uint8_t>(answer[1])));
}

constexpr int kDefaultBaudRate = 115200;

// A baud rate of 0 or less becomes 115200 in the printer's configuration, while OpenLine still
// gets the option as given.
TPrinterConfig ConfigOf(const TFrsimOptions& options) {
  return {options.model,
          options.name,
          options.lineTimeMs,
          options.passwords,
          options.clock,
          options.models,
          options.baudRate > 0 ? options.baudRate : kDefaultBaudRate};
}

}  // namespace

TFrsim::TFrsim(TFrsimOptions options)
    : line_(OpenLine(options)),
      printer_(ConfigOf(options), {options.tapeFile, options.slipTapeFile, options.stateFile}),
      link_(
          *line_, faults_,
          [this, log = options.log](std::string_view command) {
            std::scoped_lock lock(mutex_);
            std::string answer = printer_.Execute(command);
            if (log) LogCommand(answer);
            return answer;
          },
          {options.interByteTimeoutMs, options.log},
          [this] {
            // Runs on the link thread after the answer's first write, so the answer goes out at
            // the old rate and the new one applies afterwards.
            std::optional<int> baudRate;
            {
              std::scoped_lock lock(mutex_);
              baudRate = printer_.TakeNewLineBaudRate();
            }
            if (baudRate) line_->SetBaudRate(*baudRate);
          }) {
  thread_ = std::jthread([this](std::stop_token stop) {
    link_.Serve(stop, [this] {
      std::scoped_lock lock(mutex_);
      printer_.Advance();
    });
  });
}

TFrsim::~TFrsim() = default;

std::vector<std::string> TFrsim::Tape() const {
  std::scoped_lock lock(mutex_);
  // Advance is called first, as the idle callback does, so the tape read here reflects the current
  // time.
  printer_.Advance();
  return printer_.Tape();
}

std::vector<std::string> TFrsim::SlipTape() const {
  std::scoped_lock lock(mutex_);
  return printer_.SlipTape();
}

uint32_t TFrsim::DrawerOpenings() const {
  std::scoped_lock lock(mutex_);
  return printer_.State().drawerOpenings;
}

void TFrsim::SetPaperOut(bool out) {
  std::scoped_lock lock(mutex_);
  printer_.SetPaperOut(out);
}

void TFrsim::PaperOutAfterLines(int lines) {
  std::scoped_lock lock(mutex_);
  printer_.PaperOutAfterLines(lines);
}

uint8_t TFrsim::Mode() const {
  std::scoped_lock lock(mutex_);
  printer_.Advance();
  return printer_.State().Mode();
}

uint8_t TFrsim::Submode() const {
  std::scoped_lock lock(mutex_);
  printer_.Advance();
  return printer_.State().mechanism.Submode();
}

int64_t TFrsim::CashRegister(uint8_t number) const {
  std::scoped_lock lock(mutex_);
  return printer_.State().registers.cash[number];
}

uint16_t TFrsim::OperatingRegister(uint8_t number) const {
  std::scoped_lock lock(mutex_);
  return printer_.State().registers.counters[number];
}

}  // namespace emulator
