// Reply texts carry exception messages and printer data: whatever they hold, every reply line
// must begin with the code and end with CR LF, and no line break may hide inside a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "printserver/net/reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string reply = printserver::net::FormatReply(292, text);
  size_t start = 0;
  while (start < reply.size()) {
    const size_t end = reply.find("\r\n", start);
    if (end == std::string::npos) std::abort();
    const std::string line = reply.substr(start, end - start);
    if (line.rfind("292", 0) != 0) std::abort();
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    start = end + 2;
  }
  return 0;
}
