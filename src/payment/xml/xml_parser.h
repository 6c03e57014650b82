#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "payment/xml/xml_item.h"

namespace payment::xml {

// A document of the payment driver's XML dialect: one root element and its tree. In memory the
// texts are UTF-8; files and byte strings are Windows-1251, whatever the declaration says.
class TECXMLParser {
 public:
  // Deeper nesting is refused as a parse error, so no file can exhaust the stack.
  static constexpr int kMaxDepth = 256;
  // A larger file is refused before it is read.
  static constexpr std::uintmax_t kMaxFileBytes = 16 * 1024 * 1024;

  TXMLItem& Root() { return root_; }
  const TXMLItem& Root() const { return root_; }
  // The style sheet named by an "xml-stylesheet" instruction; written back unless the target is
  // a style sheet itself.
  const std::string& StyleSheet() const { return styleSheet_; }
  void SetStyleSheet(std::string styleSheet) { styleSheet_ = std::move(styleSheet); }
  void Clear();

  // Raise EXMLError for a document that breaks the dialect; the tree then holds what was read.
  void LoadFromText(std::string_view utf8);
  void LoadFromBytes(std::string_view win1251);
  // Raises std::runtime_error naming the file when it cannot be read or is over kMaxFileBytes.
  void LoadFromFile(const std::filesystem::path& path);

  std::string SaveToText(bool styleSheetTarget = false) const;
  std::string SaveToBytes(bool styleSheetTarget = false) const;
  // Replaces the file atomically; raises std::runtime_error naming it when it cannot.
  void SaveToFile(const std::filesystem::path& path) const;

 private:
  TXMLItem root_;
  std::string styleSheet_;
};

}  // namespace payment::xml
