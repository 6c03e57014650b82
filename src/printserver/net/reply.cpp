#include "printserver/net/reply.h"

#include <vector>

#include "common/win1251.h"

namespace printserver::net {

namespace {

// Splits at CR, LF or CR LF; a break at the very end opens no further line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

}  // namespace

std::string FormatReply(int code, const std::string& text) {
  const std::string number = std::to_string(code);
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) return number + "\r\n";
  std::string reply;
  for (size_t i = 0; i < lines.size(); ++i) {
    reply += number;
    reply += i + 1 < lines.size() ? '-' : ' ';
    reply += common::Utf8ToWin1251(lines[i]);
    reply += "\r\n";
  }
  return reply;
}

}  // namespace printserver::net
