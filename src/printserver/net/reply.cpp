/*
 * Turns a reply code and UTF-8 text into wire lines. The text is split at line breaks, each line
 * is prefixed with the code and a separator, and each line is converted to Windows-1251.
 */
#include "printserver/net/reply.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/win1251.h"

namespace printserver::net {

namespace {

// Splits at CR, LF or CR LF; a break at the very end opens no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  auto start = text.begin();
  while (start != text.end()) {
    const auto end = std::find_if(start, text.end(), isBreak);
    lines.emplace_back(start, end);
    if (end == text.end()) break;
    start = end + 1;
    // CR LF counts as one break. So "a\r\nb" gives two lines, while "a\r\rb" gives three: "a", ""
    // and "b".
    if (*end == '\r' && start != text.end() && *start == '\n') ++start;
  }
  return lines;
}

}  // namespace

std::string FormatReply(int code, const std::string& text) {
  const std::string number = std::to_string(code);
  const std::vector<std::string_view> lines = SplitLines(text);
  // Empty text gives the code alone.
  if (lines.empty()) return number + "\r\n";
  std::string reply;
  // Each line adds the number, one separator and CR LF on top of the text.
  reply.reserve(text.size() + lines.size() * (number.size() + 3));
  for (size_t i = 0; i < lines.size(); ++i) {
    reply += number;
    // For example, code 5 with "a\nb" gives "5-a\r\n5 b\r\n".
    reply += i + 1 < lines.size() ? '-' : ' ';
    reply += common::Utf8ToWin1251(lines[i]);
    reply += "\r\n";
  }
  return reply;
}

}  // namespace printserver::net
