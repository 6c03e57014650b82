/*
 * Converts values to and from their escaped form in the file. EncodeValue escapes the four special
 * characters one at a time and then turns each CR LF into "<br/>". DecodeValue undoes this with a
 * fixed sequence of whole-string replacements, all built on ReplaceAll.
 */
#include "payment/xml/xml_value.h"

#include <array>
#include <utility>

namespace payment::xml {

namespace {

// Scans left to right and resumes after each match, so matches never overlap and inserted text is
// never rescanned; for example, "aaa" with "aa" replaced by "b" gives "ba".
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  size_t at = 0;
  for (size_t found; (found = text.find(from, at)) != std::string_view::npos;
       at = found + from.size()) {
    result.append(text.substr(at, found - at));
    result.append(to);
  }
  result.append(text.substr(at));
  return result;
}

}  // namespace

std::string EncodeValue(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        result += c;
    }
  }
  // This runs after escaping, so the "<" and ">" of "<br/>" stay literal. A CR LF in the value
  // becomes "<br/>", while a typed "<br/>" becomes "&lt;br/&gt;".
  return ReplaceAll(result, "\r\n", "<br/>");
}

std::string DecodeValue(std::string_view value) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSteps = {
      {{"<br/>", "\r\n"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}};
  std::string result(value);
  // "&amp;" comes last so that "&amp;lt;" decodes to "&lt;" and not to "<".
  for (const auto& [from, to] : kSteps) result = ReplaceAll(result, from, to);
  return result;
}

}  // namespace payment::xml
