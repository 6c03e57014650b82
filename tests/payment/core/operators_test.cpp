// The operator list: checks, copies, merges and files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/win1251.h"
#include "payment/core/cell_operator.h"
#include "payment/xml/xml_parser.h"
#include "support/temp_dir.h"

namespace {

using payment::core::SetOperator;
using payment::core::TCellOperator;
using payment::core::TCellOperators;

// The defaulted == lets whole lists be compared as vectors of entries.
struct TEntry {
  std::string name;
  std::string caption;
  double percent;
  bool operator==(const TEntry&) const = default;
};

std::vector<TEntry> Entries(const TCellOperators& list) {
  std::vector<TEntry> entries;
  for (size_t i = 0; i < list.Count(); ++i) {
    entries.push_back({list.Item(i).Name(), list.Item(i).Caption(), list.Item(i).Percent()});
  }
  return entries;
}

void Fill(TCellOperators& list, const std::vector<TEntry>& entries) {
  for (const TEntry& entry : entries)
    SetOperator(list.Add(), entry.name, entry.caption, entry.percent);
}

// Only std::invalid_argument is caught and turned into its text. A call that throws nothing gives
// "", and any other exception escapes to the test.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return "";
}

// Every setter here acts on the second item, and a refused value throws and keeps the old one. So
// the final list shows only the accepted values.
TEST(OperatorsTest, SettersRefuseEmptyDuplicateAndOutOfRangeValues) {
  TCellOperators list;
  Fill(list, {{"mts", "МТС", 2.5}});
  TCellOperator& other = list.Add();
  const std::string percentText =
      "Неверное значение процента комиссии.\r\nДопустимые значения: 0..100";
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { other.SetName(""); }, "Название оператора не может быть пустым"},
      {[&] { other.SetName("mts"); }, "Оператор с названием 'mts' уже существует"},
      {[&] { other.SetName("MTS"); }, ""},  // compared with regard to case
      {[&] { other.SetCaption(""); }, "Текст оператора не может быть пустым"},
      {[&] { other.SetCaption("МТС"); }, "Оператор с текстом 'МТС' уже существует"},
      {[&] { other.SetCaption("Билайн"); }, ""},
      {[&] { other.SetPercent(-0.01); }, percentText},
      {[&] { other.SetPercent(100.01); }, percentText},
      {[&] { other.SetPercent(std::numeric_limits<double>::quiet_NaN()); }, percentText},
      {[&] { other.SetPercent(100); }, ""},
      {[&] { list.Item(0).SetName("mts"); }, ""},  // its own value again
  };
  // The cases run in order against the same list, so each one sees the values left by the earlier
  // accepted ones.
  for (const auto& [action, expected] : cases) EXPECT_EQ(Message(action), expected);
  EXPECT_EQ(Entries(list), (std::vector<TEntry>{{"mts", "МТС", 2.5}, {"MTS", "Билайн", 100}}));
}

TEST(OperatorsTest, AssignCopiesAndMergeAddsOnlyNewNamesAndCaptions) {
  TCellOperators local;
  Fill(local, {{"mts", "МТС", 2.5}, {"beeline", "Билайн", 1}});
  TCellOperators copy;
  Fill(copy, {{"old", "Старый", 3}});
  // Assign replaces the whole contents, so "old" is gone, and the copied items are separate
  // objects.
  copy.Assign(local);
  EXPECT_EQ(Entries(copy), Entries(local));
  copy.Item(0).SetPercent(7);
  EXPECT_EQ(local.Item(0).Percent(), 2.5);  // a copy, not shared

  TCellOperators downloaded;
  Fill(downloaded, {{"MTS", "mts-caption", 9}, {"other", "БИЛАЙН", 9}, {"tele2", "Теле2", 4}});
  // Merge compares names and captions without regard to case. "MTS" matches mts and "БИЛАЙН"
  // matches Билайн, so both are skipped, and only tele2 is appended, with its downloaded percent.
  local.Merge(downloaded);
  EXPECT_EQ(
      Entries(local),
      (std::vector<TEntry>{{"mts", "МТС", 2.5}, {"beeline", "Билайн", 1}, {"tele2", "Теле2", 4}}));
  // Lookups ignore case, Cyrillic included, and return a pointer into the list or nullptr.
  EXPECT_EQ(local.FindByName("TELE2"), &local.Item(2));
  EXPECT_EQ(local.FindByCaption("мтс"), &local.Item(0));
  // "ёЁ" matches no caption, but "ёЛКА" finds "Ёлка", so ё and Ё are folded as well.
  EXPECT_EQ(local.FindByCaption("ёЁ"), nullptr);
  SetOperator(local.Add(), "yo", "Ёлка", 0);
  EXPECT_EQ(local.FindByCaption("ёЛКА"), &local.Item(3));
}

// LoadFromElement replaces the list, so "kept" never survives. It drops each bad child separately:
// a repeated name, a percent outside 0..100, an empty name, a missing caption, or an unparsable
// percent such as "abc" or "nan". Any child element name is read, a missing percent becomes 0, and
// a comma or surrounding spaces are accepted.
TEST(OperatorsTest, LoadDropsInvalidEntriesOneByOne) {
  const std::vector<std::pair<std::string, std::vector<TEntry>>> cases = {
      {R"(<ServiceProvider name="a" caption="A" percent="1"/>
          <ServiceProvider name="a" caption="B" percent="2"/>
          <ServiceProvider name="c" caption="C" percent="150"/>)",
       {{"a", "A", 1}}},
      {R"(<Item name="x" caption="X"/><Other name="y" caption="Y" percent="2,5"/>)",
       {{"x", "X", 0}, {"y", "Y", 2.5}}},
      {R"(<P name="" caption="E" percent="1"/><P name="n" percent="1"/>
          <P name="z" caption="Z" percent="abc"/><P name="w" caption="W" percent="nan"/>
          <P name="v" caption="V" percent=" 12.75 "/>)",
       {{"v", "V", 12.75}}},
  };
  for (const auto& [children, expected] : cases) {
    payment::xml::TECXMLParser document;
    document.LoadFromText("<Root><Zenpa><ServiceProviders>" + children +
                          "</ServiceProviders></Zenpa></Root>");
    TCellOperators list;
    Fill(list, {{"kept", "Kept", 1}});
    // The root element is passed in, and the operators are found below it through Zenpa and
    // ServiceProviders.
    list.LoadFromElement(document.Root());
    EXPECT_EQ(Entries(list), expected) << children;
  }
}

// Without ServiceProviders the list stays, empty text is ignored, and malformed text throws
// std::runtime_error without touching the entries.
TEST(OperatorsTest, ElementWithoutServiceProvidersLeavesTheListAndEmptyTextChangesNothing) {
  payment::xml::TECXMLParser document;
  document.LoadFromText("<Root><Zenpa><Params TerminalID=\"1\"/></Zenpa></Root>");
  TCellOperators list;
  Fill(list, {{"kept", "Kept", 1}});
  list.LoadFromElement(document.Root());
  list.LoadFromText("");
  EXPECT_EQ(Entries(list), (std::vector<TEntry>{{"kept", "Kept", 1}}));
  EXPECT_THROW(list.LoadFromText("<a></a><b/>"), std::runtime_error);
  EXPECT_EQ(Entries(list), (std::vector<TEntry>{{"kept", "Kept", 1}}));
}

// The file uses the parameter file's layout: Win-1251 bytes, "\r\n" inside, "\n\r" after the
// closing tag, quotes as &quot;, and percents in shortest point form such as "12.75".
TEST(OperatorsTest, FileIsWrittenByteForByteAndReadsBack) {
  testing_support::TTempDir dir;
  TCellOperators list;
  Fill(list, {{"mts", "МТС", 2.5}, {"beeline", "Билайн \"Б\"", 0}, {"megafon", "МегаФон", 12.75}});
  list.SaveToFile(dir.Path() / "ServiceProviders.xml");
  std::ifstream file(dir.Path() / "ServiceProviders.xml", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(
      common::Win1251ToUtf8(bytes),
      "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>\r\n"
      "<ServiceProviders>\r\n"
      "  <ServiceProvider name=\"mts\" caption=\"МТС\" percent=\"2.5\"/>\r\n"
      "  <ServiceProvider name=\"beeline\" caption=\"Билайн &quot;Б&quot;\" percent=\"0\"/>\r\n"
      "  <ServiceProvider name=\"megafon\" caption=\"МегаФон\" percent=\"12.75\"/>\r\n"
      "</ServiceProviders>\n\r");
  TCellOperators reread;
  reread.LoadFromFile(dir.Path() / "ServiceProviders.xml");
  EXPECT_EQ(Entries(reread), Entries(list));

  // An empty list writes a file that reads back as zero entries, and reading a missing file throws
  // std::runtime_error.
  TCellOperators empty;
  empty.SaveToFile(dir.Path() / "empty.xml");
  reread.LoadFromFile(dir.Path() / "empty.xml");
  EXPECT_EQ(reread.Count(), 0u);
  EXPECT_THROW(reread.LoadFromFile(dir.Path() / "missing.xml"), std::runtime_error);
}

}  // namespace
