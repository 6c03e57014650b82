#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace emulator {

// Every line that came out of the receipt station, as UTF-8 text, and optionally a file that
// each line is appended to as it is printed. Not thread-safe: the owner locks.
class TPaperTape {
 public:
  TPaperTape() = default;
  // Lines are also appended to the file (created when missing); raises std::runtime_error.
  explicit TPaperTape(const std::string& fileName);
  ~TPaperTape();
  TPaperTape(const TPaperTape&) = delete;
  TPaperTape& operator=(const TPaperTape&) = delete;

  void Add(const std::string& line);
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  std::FILE* file_ = nullptr;
};

}  // namespace emulator
