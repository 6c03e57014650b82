// The writer byte for byte, and values that must come back through a file unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/win1251.h"
#include "payment/xml/xml_parser.h"
#include "support/temp_dir.h"

namespace {

using payment::xml::TECXMLParser;
using payment::xml::TXMLItem;

// Binary mode keeps CR LF pairs as they are, so the bytes compare exactly.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The expected layout indents two blanks per level. Start and empty tags end with CR LF, but the
// end tag of an element with children ends with LF CR. An element with text puts the text
// unindented on its own line, its children two blanks in, and its end tag at column 0. Attribute
// values escape quotes, <, > and &, and write CR LF as <br/>.
TEST(XmlWriteTest, LayoutIsTheDialectsByteForByte) {
  TECXMLParser document;
  TXMLItem& root = document.Root();
  root.SetName("Root");
  TXMLItem& zenpa = root.AddChild();
  zenpa.SetName("Zenpa");
  TXMLItem& params = zenpa.AddChild();
  params.SetName("Params");
  params.SetAttribute("TerminalID", "7");
  params.SetAttribute("SlipHeader", "ООО \"Ромашка\"\r\n  a<b & c>d");
  TXMLItem& providers = zenpa.AddChild();
  providers.SetName("ServiceProviders");
  TXMLItem& note = providers.AddChild();  // indentation 6, with text and a child
  note.SetName("Note");
  note.SetText("Текст");
  note.AddChild().SetName("Inner");
  zenpa.AddChild().SetName("Empty");

  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>\r\n"
      "<Root>\r\n"
      "  <Zenpa>\r\n"
      "    <Params TerminalID=\"7\" SlipHeader=\"ООО &quot;Ромашка&quot;<br/>  a&lt;b &amp; "
      "c&gt;d\"/>\r\n"
      "    <ServiceProviders>\r\n"
      "      <Note>\r\n"
      "Текст\r\n"
      "  <Inner/>\r\n"
      "</Note>\n\r"
      "    </ServiceProviders>\n\r"
      "    <Empty/>\r\n"
      "  </Zenpa>\n\r"
      "</Root>\n\r";
  EXPECT_EQ(document.SaveToText(), expected);
  // SaveToBytes is the same text converted from UTF-8 to Windows-1251, and SaveToFile writes
  // exactly those bytes.
  EXPECT_EQ(document.SaveToBytes(), common::Utf8ToWin1251(expected));

  testing_support::TTempDir dir;
  document.SaveToFile(dir.Path() / "params.xml");
  EXPECT_EQ(ReadBytes(dir.Path() / "params.xml"), common::Utf8ToWin1251(expected));
}

TEST(XmlWriteTest, UnformattedElementHasNoIndentNorLineEndsButItsEndTagKeepsLfCr) {
  TECXMLParser document;
  document.Root().SetName("A");
  document.Root().SetFormat(false);
  TXMLItem& child = document.Root().AddChild();
  child.SetName("B");
  child.SetFormat(false);
  // With formatting off for both elements, nothing is indented and no line end follows the tags,
  // except the LF CR after the root's end tag.
  EXPECT_EQ(document.SaveToText(),
            "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>\r\n<A><B/></A>\n\r");
}

TEST(XmlWriteTest, StyleSheetIsWrittenExceptIntoAStyleSheet) {
  TECXMLParser document;
  document.Root().SetName("A");
  document.SetStyleSheet("view.xsl");
  EXPECT_NE(
      document.SaveToText().find("<?xml-stylesheet type=\"text/xsl\" href=\"view.xsl\"?>\r\n"),
      std::string::npos);
  // Passing true leaves out the style-sheet instruction, and a reread document gets the href back
  // from that instruction.
  EXPECT_EQ(document.SaveToText(true).find("xml-stylesheet"), std::string::npos);
  TECXMLParser reread;
  reread.LoadFromText(document.SaveToText());
  EXPECT_EQ(reread.StyleSheet(), "view.xsl");
}

// Each value goes out through a file and back again. The attribute after it checks that its
// escaping does not swallow the next attribute. A literal <br/> and a lone LF must stay distinct
// from the CR LF that is written as <br/>.
TEST(XmlWriteTest, AttributeValuesComeBackExactly) {
  const std::vector<std::string> values = {
      "",
      "строка 1\r\nстрока 2",
      "<tag> & \"quoted\" 'apostrophe'",
      "     ООО   Ромашка     ",  // a header laid out with blanks
      "literal <br/> and &amp; stay literal",
      "lone\nline feed",
      "=x=",
  };
  testing_support::TTempDir dir;
  for (const std::string& value : values) {
    TECXMLParser document;
    document.Root().SetName("Root");
    TXMLItem& item = document.Root().AddChild();
    item.SetName("Params");
    item.SetAttribute("Value", value);
    item.SetAttribute("Next", "after");
    document.SaveToFile(dir.Path() / "v.xml");

    TECXMLParser reread;
    reread.LoadFromFile(dir.Path() / "v.xml");
    ASSERT_EQ(reread.Root().ChildCount(), 1u) << value;
    const TXMLItem& params = reread.Root().Child(0);
    EXPECT_EQ(params.Attribute("Value"), value);
    EXPECT_EQ(params.Attribute("Next"), "after") << value;
  }
}

}  // namespace
