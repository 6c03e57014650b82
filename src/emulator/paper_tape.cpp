/*
 * Keeps every printed line in memory and, when given a file name, also appends each line to that
 * file.
 */
#include "emulator/paper_tape.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace emulator {

TPaperTape::TPaperTape(const std::string& fileName) {
  file_ = std::fopen(fileName.c_str(), "a");
  if (file_ == nullptr) {
    throw std::runtime_error("Cannot open the tape file " + fileName + ": " + std::strerror(errno));
  }
}

TPaperTape::~TPaperTape() {
  if (file_ != nullptr) std::fclose(file_);
}

void TPaperTape::Add(const std::string& line) {
  lines_.push_back(line);
  // Lines are kept even without a file; a default-constructed tape simply writes nothing.
  if (file_ == nullptr) return;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // Someone may be watching the file with tail -f.
  std::fflush(file_);
}

}  // namespace emulator
