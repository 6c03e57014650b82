#pragma once

#include <stdexcept>
#include <string>

namespace payment::xml {

// A document that does not follow the dialect; Line() counts from 1.
class EXMLError : public std::runtime_error {
 public:
  explicit EXMLError(int line)
      : std::runtime_error("Ошибка в XML файле. Строка " + std::to_string(line)), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

}  // namespace payment::xml
