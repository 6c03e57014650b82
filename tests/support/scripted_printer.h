#pragma once

#include <mutex>
#include <string>
#include <thread>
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

 private:
  void Serve();

  platform::TPseudoTerminal pty_;
  std::vector<TStep> steps_;
  mutable std::mutex mutex_;
  std::string received_;
  std::jthread thread_;
};

// Bytes from a hexadecimal text such as "02 03 01 02 03 03".
std::string Bytes(const std::string& hex);

}  // namespace testing_support
