// The reader: tokens, tags, the tree and its errors, and files of other writers.
#include <gtest/gtest.h>

#include <fstream>

#include "payment/xml/xml_error.h"
#include "payment/xml/xml_parser.h"
#include "payment/xml/xml_tokenizer.h"
#include "support/temp_dir.h"

namespace {

using payment::xml::ETokenKind;
using payment::xml::EXMLError;
using payment::xml::TECXMLParser;
using payment::xml::TXMLItem;
using payment::xml::TXMLTokenizer;

// A comment token ends at its first '>', so the rest of "<!-- a > b -->" comes back as text.
// Inside text, runs of blanks and line ends collapse to one blank, and both ends are trimmed.
TEST(XmlReadTest, TokensAreClassifiedAndCleanedUp) {
  const std::string data =
      "  <?XML version=\"1.0\"?>\n<!-- a > b -->\r\n<A x=\"1\">text  with\r\n  blanks   </A><B/>"
      "<?pi?>";
  TXMLTokenizer tokenizer(data);
  const std::vector<std::pair<ETokenKind, std::string>> expected = {
      {ETokenKind::kInstruction, "<?XML version=\"1.0\"?>"},
      {ETokenKind::kComment, "<!-- a >"},
      {ETokenKind::kText, "b -->"},
      {ETokenKind::kStartTag, "<A x=\"1\">"},
      {ETokenKind::kText, "text with blanks"},
      {ETokenKind::kEndTag, "</A>"},
      {ETokenKind::kEmptyTag, "<B/>"},
      {ETokenKind::kStartTag, "<?pi?>"},  // not "<?xml": a start tag
  };
  for (const auto& [kind, text] : expected) {
    ASSERT_EQ(tokenizer.Next(), kind) << text;
    EXPECT_EQ(tokenizer.Text(), text);
  }
  EXPECT_EQ(tokenizer.Next(), ETokenKind::kEnd);
  EXPECT_EQ(tokenizer.Line(), 4);
}

TEST(XmlReadTest, FileOfAnotherWriterReadsTheSame) {
  // LF line ends, tabs, a comment between elements, the root named by the first start tag.
  const std::string data =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
      "<Root>\n"
      "\t<!-- operators > here -->\n"
      "\t<Zenpa>\n"
      "\t\t<Params TerminalID=\"12\" SlipHeader=\"Line 1<br/>Line 2\" SlipFooter=\"\" />\n"
      "\t\t<ServiceProviders><ServiceProvider name=\"mts\" caption=\"\xcc\xd2\xd1\" "
      "percent=\"2.5\"/>"
      "</ServiceProviders>\n"
      "\t</Zenpa>\n"
      "</Root>\n";
  TECXMLParser document;
  document.LoadFromBytes(data);
  const TXMLItem& root = document.Root();
  EXPECT_EQ(root.Name(), "Root");
  ASSERT_EQ(root.ChildCount(), 1u);
  const TXMLItem& zenpa = root.Child(0);
  // The comment between elements makes no child, so Zenpa has just Params and ServiceProviders.
  ASSERT_EQ(zenpa.ChildCount(), 2u);
  const TXMLItem& params = zenpa.Child(0);
  EXPECT_EQ(params.Name(), "Params");
  const std::vector<std::pair<std::string, std::string>> attributes = {
      {"TerminalID", "12"}, {"SlipHeader", "Line 1\r\nLine 2"}, {"SlipFooter", ""}};
  EXPECT_EQ(params.Attributes(), attributes);
  const TXMLItem& provider = zenpa.Child(1).Child(0);
  // Attribute names match regardless of case, and the Windows-1251 bytes of the file come back as
  // the UTF-8 text compared here.
  EXPECT_EQ(provider.Attribute("CAPTION"), "МТС");
  EXPECT_EQ(provider.Attribute("percent"), "2.5");
  EXPECT_EQ(provider.Attribute("missing"), std::nullopt);
}

TEST(XmlReadTest, TextsJoinWithCrLfAndUnbalancedStartTagsAreAccepted) {
  TECXMLParser document;
  document.LoadFromText("<A>one<B/>two &amp; three<C>inner");
  // Text on either side of a child is joined with CR LF, and &amp; is decoded.
  EXPECT_EQ(document.Root().Text(), "one\r\ntwo & three");
  ASSERT_EQ(document.Root().ChildCount(), 2u);
  // The never-closed <C> is still the second child, after <B/>, and input that ends inside open
  // elements raises no error.
  EXPECT_EQ(document.Root().Child(1).Text(), "inner");
}

TEST(XmlReadTest, TokenAfterTheRootsEndTagIsAParseErrorWithItsLine) {
  TECXMLParser document;
  EXPECT_NO_THROW(document.LoadFromText("<A></A>"));
  try {
    document.LoadFromText("<A>\n</A>\n\n<C/>");
    FAIL() << "no parse error";
  } catch (const EXMLError& error) {
    // <C/> comes after the root's end tag and sits on the fourth line. rfind at position 0 checks
    // that the message starts with the prefix.
    EXPECT_EQ(error.Line(), 4);
    EXPECT_EQ(std::string(error.what()).rfind("Ошибка в XML файле", 0), 0u);
  }
}

TEST(XmlReadTest, OutsizedInputIsRefused) {
  TECXMLParser document;
  std::string deep;
  // The loop runs kMaxDepth + 2 times, nesting that many <a> tags.
  for (int i = 0; i <= TECXMLParser::kMaxDepth + 1; ++i) deep += "<a>";
  EXPECT_THROW(document.LoadFromText(deep), EXMLError);
  // The value alone fills kBufferSize bytes, so the tag cannot fit the tokenizer's buffer.
  std::string longTag = "<a v=\"" + std::string(TXMLTokenizer::kBufferSize, 'x') + "\"/>";
  EXPECT_THROW(document.LoadFromText(longTag), EXMLError);
  EXPECT_THROW(document.LoadFromFile("/nonexistent/zenpa.xml"), std::runtime_error);

  testing_support::TTempDir dir;
  const auto huge = dir.Path() / "huge.xml";
  std::ofstream(huge) << "<a/>";
  // The file is padded to one byte over kMaxFileBytes; file failures are std::runtime_error, not
  // EXMLError.
  std::filesystem::resize_file(huge, TECXMLParser::kMaxFileBytes + 1);
  EXPECT_THROW(document.LoadFromFile(huge), std::runtime_error);
}

TEST(XmlReadTest, FindElementSearchesDepthFirstWithoutRegardToCase) {
  TECXMLParser document;
  document.LoadFromText(
      "<Root><X><Y><params id=\"deep\"/></Y><Params id=\"later\"/>"
      "<ServiceProviders><ServiceProvider/></ServiceProviders></X></Root>");
  // The search goes depth first: "params" inside Y is met before the later "Params", and "PARAMS"
  // matches either spelling.
  TXMLItem* found = document.Root().FindElement("PARAMS");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Attribute("id"), "deep");
  EXPECT_EQ(document.Root().FindElement("root"), &document.Root());
  EXPECT_EQ(document.Root().FindElement("none"), nullptr);

  TXMLItem& x = document.Root().Child(0);
  // x's children are Y, Params and ServiceProviders, so the case-insensitive match returns child 1
  // and adds nothing.
  EXPECT_EQ(&x.FindOrAddChild("params"), &x.Child(1));
  EXPECT_EQ(x.FindOrAddChild("New").Name(), "New");
  EXPECT_EQ(x.ChildCount(), 4u);
  // New is child 3; moving it to 0 shifts the rest up by one, and deleting it leaves Y first
  // again.
  x.MoveChild(3, 0);
  EXPECT_EQ(x.Child(0).Name(), "New");
  x.DeleteChild(0);
  EXPECT_EQ(x.Child(0).Name(), "Y");
}

}  // namespace
