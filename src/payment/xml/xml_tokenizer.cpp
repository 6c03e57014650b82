#include "payment/xml/xml_tokenizer.h"

#include "payment/xml/xml_error.h"

namespace payment::xml {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (b >= 'a' && b <= 'z' ? b - 32 : b)) return false;
  }
  return true;
}

// Removes CR LF and LF CR pairs and squeezes runs of blanks, as often as new ones form; a stack
// gives the result of repeating the two rules in one pass. Double-quoted parts of a tag are
// copied as they are and stop both rules.
std::string CleanUp(std::string_view raw, bool keepQuoted) {
  std::string out;
  out.reserve(raw.size());
  bool quoted = false;
  size_t barrier = 0;  // nothing before this index may be removed or squeezed
  for (char c : raw) {
    if (keepQuoted && c == '"') {
      quoted = !quoted;
      out += c;
      barrier = out.size();
      continue;
    }
    if (quoted) {
      out += c;
      barrier = out.size();
      continue;
    }
    if (out.size() > barrier) {
      const char last = out.back();
      if ((last == '\r' && c == '\n') || (last == '\n' && c == '\r')) {
        out.pop_back();
        continue;
      }
      if (last == ' ' && c == ' ') continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

ETokenKind TXMLTokenizer::Next() {
  Advance();
  return kind_;
}

void TXMLTokenizer::Advance() {
  while (position_ < data_.size() && static_cast<unsigned char>(data_[position_]) <= 32) {
    if (data_[position_] == '\n') ++line_;
    ++position_;
  }
  text_.clear();
  if (position_ >= data_.size()) {
    kind_ = ETokenKind::kEnd;
    return;
  }
  const size_t begin = position_;
  const bool tag = data_[begin] == '<';
  if (tag) {
    bool quoted = false;
    while (position_ < data_.size()) {
      const char c = data_[position_++];
      if (c == '\n') ++line_;
      if (c == '"') quoted = !quoted;
      if (c == '>' && !quoted) break;
    }
  } else {
    while (position_ < data_.size() && data_[position_] != '<') {
      if (data_[position_] == '\n') ++line_;
      ++position_;
    }
  }
  std::string_view raw = data_.substr(begin, position_ - begin);
  if (raw.size() > kBufferSize) throw EXMLError(line_);
  if (!tag) {
    while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 32) raw.remove_suffix(1);
  }
  text_ = CleanUp(raw, tag);
  if (!tag) {
    kind_ = ETokenKind::kText;
  } else if (StartsWithNoCase(text_, "<?xml")) {
    kind_ = ETokenKind::kInstruction;
  } else if (text_.starts_with("<!--")) {
    kind_ = ETokenKind::kComment;
  } else if (text_.ends_with("/>")) {
    kind_ = ETokenKind::kEmptyTag;
  } else if (text_.starts_with("</")) {
    kind_ = ETokenKind::kEndTag;
  } else {
    kind_ = ETokenKind::kStartTag;
  }
}

}  // namespace payment::xml
