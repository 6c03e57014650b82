#include <gtest/gtest.h>

#include "common/win1251.h"

namespace {

TEST(Win1251, RussianTextBothWays) {
  const std::string utf8 = "Нет связи";
  const std::string cp1251 = "\xCD\xE5\xF2 \xF1\xE2\xFF\xE7\xE8";
  EXPECT_EQ(common::Utf8ToWin1251(utf8), cp1251);
  EXPECT_EQ(common::Win1251ToUtf8(cp1251), utf8);
  EXPECT_EQ(common::Utf8ToWin1251("Ёё№"), "\xA8\xB8\xB9");
  EXPECT_EQ(common::Win1251ToUtf8("\xA8\xB8\xB9"), "Ёё№");
}

TEST(Win1251, UnmappableAndBrokenInputBecomesQuestionMarks) {
  EXPECT_EQ(common::Utf8ToWin1251("a€b"),
            "a\x88"
            "b");
  EXPECT_EQ(common::Utf8ToWin1251("日"), "?");
  EXPECT_EQ(common::Utf8ToWin1251("\xFF\x80z"), "??z");
  EXPECT_EQ(common::Utf8ToWin1251("\xD0"), "?");  // cut short
  // Overlong forms of CR, LF and "/" do not pass as those characters.
  EXPECT_EQ(common::Utf8ToWin1251("a\xC0\x8D\xC0\x8A"
                                  "b\xE0\x80\xAF"),
            "a????b???");
  EXPECT_EQ(common::Win1251ToUtf8("\x98"), "?");
  // Zero bytes pad printer text fields and pass unchanged.
  EXPECT_EQ(common::Win1251ToUtf8(std::string("\xC0\0\0", 3)), std::string("А\0\0", 4));
  EXPECT_EQ(common::Utf8ToWin1251(std::string("А\0", 3)), std::string("\xC0\0", 2));
}

}  // namespace
