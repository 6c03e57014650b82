// Hexadecimal text arrives from network clients: any text must decode without harm, and every
// byte string must survive the round trip through its hexadecimal form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fiscal/protocol/byte_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string decoded = fiscal::protocol::HexToStr(input);
  if (decoded.size() > input.size()) std::abort();
  if (fiscal::protocol::HexToStr(fiscal::protocol::StrToHexText(input)) != input) std::abort();
  if (fiscal::protocol::HexToStr(fiscal::protocol::StrToHex(input)) != input) std::abort();
  return 0;
}
