/*
 * Loads, checks and saves the print server's settings file. Each test writes an ini file under a
 * temporary directory, builds TServerParams from that path and calls Load, which also fills the
 * given port map from [Ports]. A refused value leaves its default in place and adds one message to
 * LoadErrors, and the lines after it still load. Save rewrites only the values and keeps comments,
 * order and unknown keys.
 */
#include "printserver/net/server_params.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/port_map.h"
#include "support/temp_dir.h"

namespace {

using printserver::net::TServerParams;

// Loads a settings file of the given [Params] lines.
TServerParams LoadParams(const testing_support::TTempDir& dir, const std::string& lines) {
  // The same file name is rewritten on every call, so cases sharing one directory never see each
  // other's lines.
  const auto path = dir.Path() / "lumora.ini";
  std::ofstream(path) << "[Params]\n" << lines;
  TServerParams params(path);
  platform::TPortMap portMap;
  params.Load(portMap);
  return params;
}

// A file that does not exist is not an error; every field keeps its default.
TEST(ServerParams, NoFileMeansTheDefaults) {
  testing_support::TTempDir dir;
  TServerParams params(dir.Path() / "none.ini");
  platform::TPortMap portMap;
  params.Load(portMap);
  EXPECT_TRUE(params.LoadErrors().empty());
  EXPECT_EQ(params.TCPPort, 211);
  EXPECT_FALSE(params.LogEnabled);
  EXPECT_EQ(params.SessionTimeout, 10);
  EXPECT_FALSE(params.SessionTimeoutEnabled);
  EXPECT_EQ(params.StatusCommand(), 0);
  EXPECT_EQ(params.PrintWaitTimeout, 300);
}

TEST(ServerParams, ValuesOutOfRangeAreRefusedByName) {
  // The getters let one table cover several fields, including StatusCommand, which is read through
  // a method.
  const std::function<int(const TServerParams&)> tcpPort = [](const auto& p) { return p.TCPPort; };
  const std::function<int(const TServerParams&)> sessionTimeout = [](const auto& p) {
    return p.SessionTimeout;
  };
  const std::function<int(const TServerParams&)> printWait = [](const auto& p) {
    return p.PrintWaitTimeout;
  };
  const std::function<int(const TServerParams&)> statusCommand = [](const auto& p) {
    return p.StatusCommand();
  };
  // Ranges are TCPPort 0 to 65535, SessionTimeout 0 to 32767, PrintWaitTimeout at least 0 and
  // StatusCommand 0 to 2. A refused line keeps the default (211, 10, 300, 0). "99999999999" is
  // reported as not an integer at all, rather than as out of range, because it does not fit in an
  // int.
  const struct {
    std::string line;
    std::function<int(const TServerParams&)> field;
    int value;
    std::string error;
  } cases[] = {
      {"TCPPort=0", tcpPort, 0, ""},
      {"TCPPort=65535", tcpPort, 65535, ""},
      {"TCPPort=65536", tcpPort, 211, "65536 is out of range for TCPPort (0 to 65535)"},
      {"TCPPort=-1", tcpPort, 211, "-1 is out of range for TCPPort (0 to 65535)"},
      {"TCPPort=99999999999", tcpPort, 211,
       "'99999999999' is not a valid integer value for TCPPort"},
      {"SessionTimeout=32767", sessionTimeout, 32767, ""},
      {"SessionTimeout=32768", sessionTimeout, 10,
       "32768 is out of range for SessionTimeout (0 to 32767)"},
      {"SessionTimeout=-10", sessionTimeout, 10,
       "-10 is out of range for SessionTimeout (0 to 32767)"},
      {"PrintWaitTimeout=0", printWait, 0, ""},
      {"PrintWaitTimeout=86400", printWait, 86400, ""},
      {"PrintWaitTimeout=-1", printWait, 300,
       "-1 is out of range for PrintWaitTimeout (at least 0)"},
      {"StatusCommand=5", statusCommand, 0, "5 is out of range for StatusCommand (0 to 2)"},
  };
  testing_support::TTempDir dir;
  for (const auto& c : cases) {
    // The value after the refused one still loads.
    const TServerParams params = LoadParams(dir, c.line + "\nLogEnabled=1\n");
    EXPECT_EQ(c.field(params), c.value) << c.line;
    EXPECT_TRUE(params.LogEnabled) << c.line;
    if (c.error.empty()) {
      EXPECT_TRUE(params.LoadErrors().empty()) << c.line;
    } else {
      // Exactly one message is expected per refused line.
      EXPECT_EQ(params.LoadErrors(), std::vector<std::string>{c.error}) << c.line;
    }
  }
}

TEST(ServerParams, SaveChangesOnlyTheValuesAndKeepsTheRestOfTheFile) {
  testing_support::TTempDir dir;
  const auto path = dir.Path() / "lumora.ini";
  const std::string before =
      "; Lumora on the shop's back-office PC\n"
      "[Params]\n"
      "TCPPort=211        ; the tills expect this\n"
      "LogEnabled=1\n"
      "# idle ports\n"
      "SessionTimeout=10\n"
      "SessionTimeoutEnabled=0\n"
      "StatusCommand=0\n"
      "Operator=Ivanova\n"
      "\n"
      "[Ports]\n"
      "COM1=/dev/ttyUSB0  ; the receipt printer\n";
  std::ofstream(path) << before;
  TServerParams params(path);
  platform::TPortMap portMap;
  params.Load(portMap);
  params.TCPPort = 2111;
  params.Save();

  std::ifstream in(path);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected = before;
  // 11 characters cover "TCPPort=211", so the new value gets one character longer and the padding
  // before the comment is left as it was.
  expected.replace(expected.find("TCPPort=211"), 11, "TCPPort=2111");
  // PrintWaitTimeout was absent, so Save adds it at the end of [Params]. The "+ 1" places it after
  // the newline of the last key, ahead of the blank line.
  expected.insert(expected.find("\n\n[Ports]") + 1, "PrintWaitTimeout=300\n");
  EXPECT_EQ(after, expected);
}

TEST(ServerParams, TheSampleInTheManualLoadsAsShown) {
  std::ifstream manual(std::filesystem::path(ORVEK_SOURCE_DIR) / "docs" / "lumora.md");
  ASSERT_TRUE(manual) << "docs/lumora.md";
  std::string sample;
  bool inside = false;
  for (std::string line; std::getline(manual, line);) {
    // The closing fence is tested before the append, so it is left out of the sample.
    if (inside && line == "```") break;
    if (inside) sample += line + "\n";
    // The flag is set after the append, so the opening fence line is left out too.
    if (line == "```ini") inside = true;
  }
  ASSERT_FALSE(sample.empty()) << "no ```ini block in docs/lumora.md";

  testing_support::TTempDir dir;
  std::ofstream(dir.Path() / "lumora.ini") << sample;
  TServerParams params(dir.Path() / "lumora.ini");
  platform::TPortMap portMap;
  params.Load(portMap);
  // The message is only evaluated on failure, so front() is reached only when the list has
  // entries.
  EXPECT_TRUE(params.LoadErrors().empty()) << params.LoadErrors().front();
  EXPECT_EQ(params.TCPPort, 211);
  EXPECT_FALSE(params.LogEnabled);
  EXPECT_EQ(params.SessionTimeout, 10);
  EXPECT_FALSE(params.SessionTimeoutEnabled);
  EXPECT_EQ(params.StatusCommand(), 0);
  EXPECT_EQ(params.PrintWaitTimeout, 300);
  // The port map takes both device paths from the sample's [Ports] section.
  EXPECT_EQ(portMap.DevicePath(1), "/dev/ttyUSB0");
  EXPECT_EQ(portMap.DevicePath(2), "/dev/ttyS1");
}

}  // namespace
