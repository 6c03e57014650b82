/*
 * Reads and writes the element tree of one document stored in Windows-1251. On loading, the bytes
 * are converted to UTF-8 and split into tokens by TXMLTokenizer, and LoadFromText builds the tree
 * under root_, keeping the href of an xml-stylesheet instruction in styleSheet_. On saving, the
 * parser writes a fixed declaration, then the stylesheet instruction unless the target is a .xsl
 * file, then the tree with values encoded by EncodeValue. The result is converted back to
 * Windows-1251.
 */
#include "payment/xml/xml_parser.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "common/replace_file.h"
#include "common/win1251.h"
#include "payment/xml/xml_error.h"
#include "payment/xml/xml_tokenizer.h"
#include "payment/xml/xml_value.h"

namespace payment::xml {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>";
constexpr int kIndentStep = 2;

bool IsBlank(std::string_view text) {
  for (char c : text) {
    // Any byte up to 32, meaning the space and the control characters, counts as blank; bytes
    // above 127 do not.
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// The name runs to the first blank, else to the first "/", else to the closing ">"; attributes
// exist only after a blank and are split at the blanks outside double quotes.
void ReadTag(const std::string& tag, TXMLItem& item) {
  std::string_view body(tag);
  body.remove_prefix(1);  // "<"
  // For example, <a x="1 2" y=3/> gives the name a; once the trailing / is dropped, the pieces are
  // x="1 2" and y=3, with values 1 2 and 3. <br/> has no blank and takes the name br.
  if (body.ends_with(">")) body.remove_suffix(1);
  const size_t blank = body.find(' ');
  if (blank == std::string_view::npos) {
    const size_t slash = body.find('/');
    item.SetName(std::string(body.substr(0, slash)));
    return;
  }
  item.SetName(std::string(body.substr(0, blank)));
  std::string_view rest = body.substr(blank + 1);
  if (rest.ends_with("/")) rest.remove_suffix(1);
  std::vector<std::string_view> pieces;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] == '"') quoted = !quoted;
    if (i == rest.size() || (rest[i] == ' ' && !quoted)) {
      if (i > start) pieces.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  for (std::string_view piece : pieces) {
    const size_t equals = piece.find('=');
    // A piece with no = becomes an attribute named by the whole piece, with an empty value.
    std::string_view value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    item.Attributes().emplace_back(std::string(piece.substr(0, equals)), DecodeValue(value));
  }
}

void WriteItem(const TXMLItem& item, int indent, std::string& out) {
  const int step = item.Format() ? kIndentStep : 0;
  const std::string_view lineEnd = item.Format() ? "\r\n" : "";
  std::string start = std::string(static_cast<size_t>(indent), ' ') + "<" + item.Name();
  for (const auto& [name, value] : item.Attributes()) {
    start += " " + name + "=\"" + EncodeValue(value) + "\"";
  }
  const bool hasText = !IsBlank(item.Text());
  // An element that has no children and whose text is only blanks is written as a self-closing
  // tag. With Format off, no line breaks and no indent step are added.
  if (!hasText && item.ChildCount() == 0) {
    out += start + "/>";
    out += lineEnd;
    return;
  }
  out += start + ">";
  out += lineEnd;
  if (hasText) {
    out += EncodeValue(item.Text());
    out += lineEnd;
    indent = 0;
  }
  for (size_t i = 0; i < item.ChildCount(); ++i) WriteItem(item.Child(i), indent + step, out);
  out += std::string(static_cast<size_t>(indent), ' ') + "</" + item.Name() + ">\n\r";
}

}  // namespace

void TECXMLParser::Clear() {
  root_.Clear();
  styleSheet_.clear();
}

void TECXMLParser::LoadFromText(std::string_view utf8) {
  root_.Clear();
  TXMLItem* current = &root_;
  int depth = 0;
  TXMLTokenizer tokenizer(utf8);
  for (ETokenKind kind; (kind = tokenizer.Next()) != ETokenKind::kEnd;) {
    // The end tag of the root leaves current null, so any token after it raises with that line.
    if (current == nullptr) throw EXMLError(tokenizer.Line());
    const std::string& text = tokenizer.Text();
    switch (kind) {
      case ETokenKind::kInstruction: {
        const std::string upper = Upper(text);
        if (upper.find("XML-STYLESHEET") == std::string::npos) break;
        const size_t href = upper.find("HREF=\"");
        if (href == std::string::npos) break;
        const size_t begin = href + 6;
        // The offset found in the upper-cased copy is used on the original text, because toupper
        // keeps each byte in its place. If the closing quote is missing, the rest of the text is
        // taken.
        styleSheet_ = text.substr(begin, text.find('"', begin) - begin);
        break;
      }
      case ETokenKind::kText: {
        const std::string decoded = DecodeValue(text);
        // Several text tokens in one element are joined with CR LF.
        current->SetText(current->Text().empty() ? decoded : current->Text() + "\r\n" + decoded);
        break;
      }
      case ETokenKind::kStartTag:
        // The first start tag names root_ itself and does not count toward depth; each later one
        // opens a child of the current element, one level deeper.
        if (!current->Name().empty()) {
          if (++depth > kMaxDepth) throw EXMLError(tokenizer.Line());
          current = &current->AddChild();
        }
        current->Attributes().clear();
        ReadTag(text, *current);
        break;
      case ETokenKind::kEmptyTag:
        // An empty tag adds a finished child and leaves current where it was, so it is checked
        // against the limit without changing depth.
        if (depth + 1 > kMaxDepth) throw EXMLError(tokenizer.Line());
        ReadTag(text, current->AddChild());
        break;
      case ETokenKind::kEndTag:
        current = current->Parent();
        --depth;
        break;
      case ETokenKind::kComment:
      case ETokenKind::kEnd:
        break;
    }
  }
}

void TECXMLParser::LoadFromBytes(std::string_view win1251) {
  LoadFromText(common::Win1251ToUtf8(win1251));
}

void TECXMLParser::LoadFromFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot open " + path.string());
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The size limit is checked only when the size could be read; if the size query fails, the read
  // goes on.
  if (!error && size > kMaxFileBytes) {
    throw std::runtime_error("Cannot read " + path.string() + ": larger than " +
                             std::to_string(kMaxFileBytes) + " bytes");
  }
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) throw std::runtime_error("Cannot read " + path.string());
  LoadFromBytes(bytes);
}

std::string TECXMLParser::SaveToText(bool styleSheetTarget) const {
  std::string out(kDeclaration);
  out += "\r\n";
  if (!styleSheetTarget && !styleSheet_.empty()) {
    out += "<?xml-stylesheet type=\"text/xsl\" href=\"" + styleSheet_ + "\"?>\r\n";
  }
  WriteItem(root_, 0, out);
  return out;
}

std::string TECXMLParser::SaveToBytes(bool styleSheetTarget) const {
  return common::Utf8ToWin1251(SaveToText(styleSheetTarget));
}

void TECXMLParser::SaveToFile(const std::filesystem::path& path) const {
  // Saving to a file with a .xsl extension, in any letter case, leaves out the stylesheet
  // instruction.
  const bool styleSheetTarget = SameName(path.extension().string(), ".xsl");
  common::ReplaceFile(path, SaveToBytes(styleSheetTarget));
}

}  // namespace payment::xml
