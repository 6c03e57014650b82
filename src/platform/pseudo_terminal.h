#pragma once

#include <string>

namespace platform {

// A pseudo-terminal pair: the master side is ours (a virtual printer or a test's scripted peer),
// the slave side is the "serial port" another program opens by its path.
class TPseudoTerminal {
 public:
  TPseudoTerminal();  // raises ESystemError
  ~TPseudoTerminal();
  TPseudoTerminal(const TPseudoTerminal&) = delete;
  TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

  // The slave device path, /dev/pts/N.
  const std::string& SlavePath() const { return slavePath_; }
  // The master descriptor, non-blocking.
  int MasterFd() const { return master_; }

  // Writes all bytes to the master (waits while the line is full); raises ESystemError.
  void Write(const std::string& bytes);
  // Reads up to max bytes, waiting at most timeoutMs for the first; empty when none came.
  std::string Read(size_t max, int timeoutMs);
  // Reads exactly count bytes unless timeoutMs passes between two of them.
  std::string ReadExactly(size_t count, int timeoutMs);

 private:
  int master_ = -1;
  // Held open so the master keeps working while the other program closes and reopens the port.
  int slaveKeeper_ = -1;
  std::string slavePath_;
};

}  // namespace platform
