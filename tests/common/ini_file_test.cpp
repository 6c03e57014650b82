/*
 * Checks TIniFile on real files in a temporary directory, covering lookup without regard to case,
 * where comments start, and a save that changes only the values set while keeping the rest of the
 * text. It also covers repeated names and sections, values that could not read back, and the
 * file's replacement, mode and symbolic links. Failed saves are checked for their message and for
 * any leftover file. The helpers read and write raw bytes, so line ends are compared exactly.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "support/temp_dir.h"

namespace {

using common::TIniFile;

// Binary mode keeps "\r\n" unchanged, so the tests see exactly the bytes written.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Only names, in the iterator's unspecified order. The tests use the result only as a count or as
// a single entry.
std::vector<std::string> DirectoryEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(IniFile, ReadsSectionsCaseInsensitivelyAndSavesBack) {
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "sub" / "lumora.ini";
  std::filesystem::create_directories(path.parent_path());
  // The mix covers a comment line, a CRLF line end, a line without "=" and a second section.
  WriteFile(path, "; comment\n[Params]\nTCPPort = 2110\r\nbroken line\n[Ports]\nCOM1=/dev/pts/3\n");
  auto ini = TIniFile::Load(path);
  // Section and key match without regard to case, and the CR is dropped from the value.
  EXPECT_EQ(ini.Get("params", "tcpport"), "2110");
  EXPECT_EQ(ini.Get("Params", "Missing"), std::nullopt);
  ini.Set("Params", "LogEnabled", "1");
  ini.Save(path);
  const auto again = TIniFile::Load(path);
  EXPECT_EQ(again.Get("Params", "LogEnabled"), "1");
  // The line without "=" adds no key, so Ports still holds only COM1.
  EXPECT_EQ(again.Section("Ports").size(), 1u);
}

TEST(IniFile, MissingFileIsEmpty) {
  // A file that cannot be read loads as empty instead of throwing.
  EXPECT_TRUE(TIniFile::Load("/nonexistent/x.ini").Section("Params").empty());
}

// A ";" or "#" starts a comment at the start of a line, after leading blanks, or after a blank or
// tab. Glued to text it belongs to the value, as in a path holding "#". In "TCPPort ;=211" the "="
// falls inside the comment, so no key is read. Each case puts a comment after the section header
// as well.
TEST(IniFile, CommentStartsAtTheLineOrAfterABlank) {
  const struct {
    std::string line;
    std::optional<std::string> value;
  } cases[] = {
      {"TCPPort=211 ; the port", "211"},
      {"TCPPort = 211\t# the port", "211"},
      {"TCPPort=211\r", "211"},
      {"TCPPort=/dev/serial/by-id/usb-x#1", "/dev/serial/by-id/usb-x#1"},
      {"TCPPort=a;b#c", "a;b#c"},
      {"TCPPort= ; nothing set", ""},
      {"; TCPPort=211", std::nullopt},
      {"  # TCPPort=211", std::nullopt},
      {"TCPPort ;=211", std::nullopt},
  };
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "lumora.ini";
  for (const auto& c : cases) {
    WriteFile(path, "[Params] ; the server\n" + c.line + "\n");
    EXPECT_EQ(TIniFile::Load(path).Get("Params", "TCPPort"), c.value) << c.line;
  }
}

// Each case is written out, changed with Set, saved and compared byte for byte. A changed value
// keeps its spacing and its trailing comment. A new key goes after the last key of its section,
// before any blank lines. A new section is appended after a blank line, and a last line with no
// line end gets one.
TEST(IniFile, SaveChangesOnlyTheValuesSet) {
  using TSets = std::vector<std::tuple<std::string, std::string, std::string>>;
  const struct {
    const char* name;
    std::string before;
    TSets sets;
    std::string after;
  } cases[] = {
      {"commented sample",
       "; Lumora settings\n"
       "# edited by hand\n"
       "\n"
       "[Params]\n"
       "TCPPort = 211   ; the port clients connect to\n"
       "LogEnabled=0\n"
       "Colour=blue ; not ours\n"
       "\n"
       "[Unknown]\n"
       "x = 1\n"
       "[Ports]\n"
       "COM1=/dev/serial/by-id/usb-x#1   # the left printer",
       {{"params", "tcpport", "2110"},
        {"Params", "LogEnabled", "1"},
        {"Params", "SessionTimeout", "100"},
        {"Ports", "COM2", "/dev/ttyUSB0"},
        {"Tovik", "Enabled", "1"}},
       "; Lumora settings\n"
       "# edited by hand\n"
       "\n"
       "[Params]\n"
       "TCPPort = 2110   ; the port clients connect to\n"
       "LogEnabled=1\n"
       "Colour=blue ; not ours\n"
       "SessionTimeout=100\n"
       "\n"
       "[Unknown]\n"
       "x = 1\n"
       "[Ports]\n"
       "COM1=/dev/serial/by-id/usb-x#1   # the left printer\n"
       "COM2=/dev/ttyUSB0\n"
       "\n"
       "[Tovik]\n"
       "Enabled=1\n"},
      {"windows line ends",
       "[Params]\r\nA=1\r\n",
       {{"Params", "B", "2"}},
       "[Params]\r\nA=1\r\nB=2\r\n"},
      {"empty value before a comment",
       "[Params]\nA= ; unset\n",
       {{"Params", "A", "5"}},
       "[Params]\nA=5 ; unset\n"},
      {"new file",
       "",
       {{"Params", "TCPPort", "211"}, {"Ports", "COM1", "/dev/ttyS0"}},
       "[Params]\nTCPPort=211\n\n[Ports]\nCOM1=/dev/ttyS0\n"},
  };
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "lumora.ini";
  for (const auto& c : cases) {
    WriteFile(path, c.before);
    auto ini = TIniFile::Load(path);
    for (const auto& [section, name, value] : c.sets) ini.Set(section, name, value);
    ini.Save(path);
    EXPECT_EQ(ReadFile(path), c.after) << c.name;
  }
}

// The first "COM1=a" wins over "com1=b". The second "[ports]" block merges into Ports, and Set
// changes only the first occurrence. The new key goes into the last block of the section, after
// COM2.
TEST(IniFile, FirstOfRepeatedNamesCountsAndSectionsMerge) {
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "lumora.ini";
  WriteFile(path, "[Ports]\nCOM1=a\ncom1=b\n[Params]\n[ports]\nCOM2=c\n");
  auto ini = TIniFile::Load(path);
  EXPECT_EQ(ini.Get("Ports", "COM1"), "a");
  using TValues = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ini.Section("Ports"), (TValues{{"COM1", "a"}, {"COM2", "c"}}));
  ini.Set("Ports", "COM1", "x");
  ini.Set("Ports", "COM3", "d");
  ini.Save(path);
  EXPECT_EQ(ReadFile(path), "[Ports]\nCOM1=x\ncom1=b\n[Params]\n[ports]\nCOM2=c\nCOM3=d\n");
}

// A value holding a line break, with a leading or trailing blank, or with a blank before ";" or
// "#" would read back differently. It is refused with invalid_argument for a key that exists and
// for a new one alike, and the file is saved unchanged.
TEST(IniFile, RefusesAValueThatWouldNotReadBack) {
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "lumora.ini";
  WriteFile(path, "[Ports]\nCOM1=/dev/ttyS0\n");
  auto ini = TIniFile::Load(path);
  for (const std::string value : {"a\nCOM9=b", " padded", "padded\t", "x ;y", "x #y"}) {
    for (const std::string name : {"COM1", "COM2"}) {
      EXPECT_THROW(ini.Set("Ports", name, value), std::invalid_argument) << name << value;
    }
  }
  ini.Save(path);
  EXPECT_EQ(ReadFile(path), "[Ports]\nCOM1=/dev/ttyS0\n");
}

TEST(IniFile, SaveReplacesTheFileAndKeepsItsMode) {
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "lumora.ini";
  WriteFile(path, "[Params]\nTCPPort=211\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  auto ini = TIniFile::Load(path);
  ini.Set("Params", "TCPPort", "2110");
  ini.Save(path);
  // A single entry means the save left no temporary file behind.
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"lumora.ini"});
  // Mode 0640 survives the save.
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
  EXPECT_EQ(TIniFile::Load(path).Get("Params", "TCPPort"), "2110");
}

TEST(IniFile, SaveThroughASymbolicLinkReplacesTheFileItPointsTo) {
  testing_support::TTempDir dir;
  std::filesystem::create_directory(dir.Path() / "managed");
  const auto target = dir.Path() / "managed" / "lumora.ini";
  const auto link = dir.Path() / "lumora.ini";
  WriteFile(target, "[Params]\nTCPPort=211\n");
  std::filesystem::create_symlink(target, link);
  auto ini = TIniFile::Load(link);
  ini.Set("Params", "TCPPort", "2110");
  ini.Save(link);
  // The link stays a link, and the new text lands in the file it points to.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "[Params]\nTCPPort=2110\n");
}

// Both saves must throw a runtime_error naming the path and the system's text for the errno.
// ENOTDIR comes from a path that runs through a regular file, and EISDIR from a target that is a
// directory.
TEST(IniFile, SaveThatFailsNamesThePathAndTheReasonAndLeavesNothing) {
  testing_support::TTempDir dir;
  WriteFile(dir.Path() / "file", "x");
  std::filesystem::create_directory(dir.Path() / "taken.ini");
  const struct {
    std::filesystem::path path;
    std::filesystem::path checked;  // the directory that must hold no temporary file
    int reason;
  } cases[] = {
      {dir.Path() / "file" / "sub" / "lumora.ini", dir.Path(), ENOTDIR},
      {dir.Path() / "taken.ini", dir.Path(), EISDIR},
  };
  // A missing file loads as empty, so the save has something to write.
  auto ini = TIniFile::Load(dir.Path() / "missing.ini");
  ini.Set("Params", "TCPPort", "211");
  for (const auto& c : cases) {
    try {
      ini.Save(c.path);
      ADD_FAILURE() << c.path << " was written";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
      EXPECT_NE(message.find(std::generic_category().message(c.reason)), std::string::npos)
          << message;
    }
    // Only "file" and "taken.ini" may remain, so no temporary file was left in the directory.
    EXPECT_EQ(DirectoryEntries(c.checked).size(), 2u) << c.path;
  }
  // A failed save must not create anything inside the directory that stands where the file should
  // be.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "taken.ini"));
}

}  // namespace
