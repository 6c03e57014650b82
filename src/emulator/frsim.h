#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/byte_line.h"
#include "emulator/fault_switches.h"
#include "emulator/link_side.h"
#include "emulator/printer.h"

namespace emulator {

struct TFrsimOptions {
  int model = 7;               // the model byte of GetDeviceMetrics
  std::string name = "frsim";  // the device name of GetDeviceMetrics, UTF-8
  int lineTimeMs = 40;         // time to print one line; 0 prints at once
  int baudRate = 0;            // pseudo-terminal: pace bytes like this line (0: no pacing);
                               // tty: the line speed (0: keep it)
  std::string devicePath;      // serve this tty instead of a new pseudo-terminal
  std::string tapeFile;        // append every printed line to this file as well
  std::string slipTapeFile;    // append every line printed on the slip to this file as well
  std::string stateFile;       // keep the printer's state here across runs (empty: start fresh)
  std::map<uint32_t, uint8_t> passwords = DefaultPasswords();  // password to operator number
  int interByteTimeoutMs = 50;  // a host frame silent for longer is dropped
  bool log = false;             // byte traffic to the common log
  common::IClock* clock = &common::SystemClock();
  // Where the model number is looked up first (a model file); null: built-in models only.
  std::shared_ptr<const fiscal::device::TPrinterModels> models = nullptr;
};

// A virtual fiscal printer serving its line on a thread of its own from construction to
// destruction. Every member may be called from any thread.
class TFrsim {
 public:
  // Raises std::runtime_error (or platform::ESystemError) when the line or a file cannot be
  // opened, EStateFile when the state file holds no printer's state.
  explicit TFrsim(TFrsimOptions options = {});
  ~TFrsim();
  TFrsim(const TFrsim&) = delete;
  TFrsim& operator=(const TFrsim&) = delete;

  // The path a host opens as its serial port.
  const std::string& Path() const { return line_->Path(); }
  // Every line printed on the receipt station so far, UTF-8.
  std::vector<std::string> Tape() const;
  // Every line printed on the slip station so far, UTF-8.
  std::vector<std::string> SlipTape() const;

  // Paper.
  void SetPaperOut(bool out);
  void PaperOutAfterLines(int lines);
  // Link faults.
  void NakNextFrames(int count) { faults_.NakNextFrames(count); }
  void CorruptNextAnswerLrc() { faults_.CorruptNextAnswerLrc(); }
  void CutNextAnswer() { faults_.CutNextAnswer(); }
  void SilentForEnq(int count) { faults_.SilentForEnq(count); }
  void SetBaudRate(int baudRate) { line_->SetBaudRate(baudRate); }

  // What the printer would report now.
  uint8_t Mode() const;
  uint8_t Submode() const;
  int64_t CashRegister(uint8_t number) const;
  uint16_t OperatingRegister(uint8_t number) const;
  // Pulses sent to the cash drawers since the start.
  uint32_t DrawerOpenings() const;

 private:
  mutable std::mutex mutex_;  // guards printer_
  std::unique_ptr<IByteLine> line_;
  TFaultSwitches faults_;
  mutable TPrinter printer_;
  TLinkSide link_;
  std::jthread thread_;  // declared last: stopped and joined first
};

}  // namespace emulator
