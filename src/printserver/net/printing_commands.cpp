/*
 * Tells whether a command code is one of a fixed set of printing commands. The set is 256 bits,
 * built once from inclusive ranges of codes.
 */
#include "printserver/net/printing_commands.h"

#include <bitset>
#include <initializer_list>
#include <utility>

namespace printserver::net {

namespace {

std::bitset<256> MakePrintingCommands() {
  std::bitset<256> set;
  // The ranges are inclusive; for example {0x29, 0x2C} sets four codes.
  const std::initializer_list<std::pair<int, int>> ranges = {
      {0x0D, 0x0D}, {0x18, 0x19}, {0x25, 0x25}, {0x29, 0x2C}, {0x2F, 0x2F},
      {0x40, 0x43}, {0x50, 0x54}, {0x65, 0x68}, {0x70, 0x7E}, {0x80, 0x8D},
      {0xA4, 0xA8}, {0xC1, 0xC3}, {0xC5, 0xC5}, {0xE1, 0xE2}, {0xE4, 0xE4}};
  for (const auto& [first, last] : ranges) {
    for (int code = first; code <= last; ++code) set.set(static_cast<size_t>(code));
  }
  return set;
}

}  // namespace

bool IsPrintingCommand(int code) {
  static const std::bitset<256> kPrinting = MakePrintingCommands();
  // Codes outside 0..255 return false before test() is reached, since test() throws on an
  // out-of-range index.
  return code >= 0 && code < 256 && kPrinting.test(static_cast<size_t>(code));
}

}  // namespace printserver::net
