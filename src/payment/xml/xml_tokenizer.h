#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace payment::xml {

enum class ETokenKind {
  kEnd = 0,
  kComment = 6,      // "<!--"
  kInstruction = 8,  // "<?xml", the declaration among them
  kText = 9,
  kStartTag = 10,
  kEndTag = 11,    // "</"
  kEmptyTag = 12,  // ending "/>"
};

// Splits a document into tags and texts. A token may be at most kBufferSize bytes long, the
// size of the reading buffer; a longer one is a parse error.
class TXMLTokenizer {
 public:
  static constexpr size_t kBufferSize = 1048576;

  // The data must outlive the tokenizer.
  explicit TXMLTokenizer(std::string_view data) : data_(data) {}

  // Moves to the next token and returns its kind.
  ETokenKind Next();
  ETokenKind Kind() const { return kind_; }
  // The token's text after its clean-up: CR LF and LF CR pairs removed, runs of blanks made one.
  // In tags the clean-up stops at double quotes, so attribute values stay as they were written.
  const std::string& Text() const { return text_; }
  // The line the reader is on, counted from 1 at each LF.
  int Line() const { return line_; }

 private:
  void Advance();
  std::string_view data_;
  size_t position_ = 0;
  int line_ = 1;
  ETokenKind kind_ = ETokenKind::kEnd;
  std::string text_;
};

}  // namespace payment::xml
