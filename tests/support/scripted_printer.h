#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pseudo_terminal.h"

namespace testing_support {

// The printer side of a pseudo-terminal that follows a script: for each step it reads as many
// bytes as the step expects, keeps them, and writes the step's reply. Everything the host sends
// is recorded, also after the script has ended.
class TScriptedPrinter {
 public:
  struct TStep {
    std::string expect;  // only its length matters for reading; the test compares the bytes
    std::string reply;
    bool held = false;  // the reply waits for Release()
  };

  TScriptedPrinter();
  ~TScriptedPrinter();

  const std::string& Path() const { return pty_.SlavePath(); }
  // Starts serving the steps.
  void Run(std::vector<TStep> steps);
  // Waits until the script is done and quiet for a moment; returns every byte the host sent.
  std::string Received();
  // The concatenation of the expected bytes of all steps.
  std::string Expected() const;
  // Whether the script has served its first count steps within timeoutMs.
  bool WaitUntilServed(size_t count, int timeoutMs);
  // Whether the script has come to a held step within timeoutMs.
  bool WaitUntilHeld(int timeoutMs);
  // Lets held steps reply, this one and all later ones.
  void Release();

 private:
  void Serve();

  platform::TPseudoTerminal pty_;
  std::vector<TStep> steps_;
  mutable std::mutex mutex_;
  std::string received_;
  std::condition_variable progress_;
  size_t served_ = 0;
  bool holding_ = false;
  bool released_ = false;
  std::jthread thread_;
};

// Bytes from a hexadecimal text such as "02 03 01 02 03 03".
std::string Bytes(const std::string& hex);

// The steps of undisturbed exchanges, one for each pair of command data and answer data: ENQ and
// NAK, the command frame, ACK and the answer frame, the host's ACK.
std::vector<TScriptedPrinter::TStep> Exchanges(
    const std::vector<std::pair<std::string, std::string>>& commandsAndAnswers);

}  // namespace testing_support
