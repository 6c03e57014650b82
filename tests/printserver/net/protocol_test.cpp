/*
 * Drives an in-process print server over loopback through the test fixture, checking how request
 * lines are matched to commands, which lines end the connection, the exact reply bytes, the stored
 * session identity and the log lines. Each test builds its own fixture from settings text, so no
 * state carries between tests, and COMn entries point ports at scripted printers. In these cases a
 * reply with code 300 means success, while 292 and 299 carry error text.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/version.h"
#include "printserver/net/sessions.h"
#include "server_fixture.h"
#include "support/log_capture.h"

namespace {

using fiscal::remote::TReply;
using net_testing::TServerFixture;

// The command word is matched without regard to case and is followed directly by its argument
// text, so "OPENPORTX" reaches OPENPORT and fails parsing "X". A missing argument fails as the
// empty string, and a doubled blank before the argument is still accepted.
TEST(Protocol, CommandMatching) {
  testing_support::TScriptedPrinter printer;
  TServerFixture fixture("[Ports]\nCOM2=" + printer.Path() + "\n");
  auto client = fixture.Connect();

  const struct {
    const char* line;
    int code;
    std::string text;
  } cases[] = {
      {"openport 2 9600 100", 300, "No error"},
      {"OPENPORTX 1 2 3", 292, "'X' is not a valid integer value"},
      {"OPENPORT", 292, "'' is not a valid integer value"},
      {"GetVersion", 300, common::VersionString()},
      {"closeport", 300, "No error"},
      {"ADMINUNLOCKPORT abc", 300, "No error"},
      {"ADMINUNLOCKALL", 300, "No error"},
      {"LOCKPORT 2", 300, "No error"},
      {"unlockport  2", 300, "No error"},
  };
  for (const auto& c : cases) {
    const TReply reply = client->Request(c.line);
    EXPECT_EQ(reply.code, c.code) << c.line;
    EXPECT_EQ(reply.Text(), c.text) << c.line;
  }
}

// These lines get no reply at all; the server closes the socket within the 2000 ms the test waits.
TEST(Protocol, LinesNamingNoCommandEndTheConnection) {
  TServerFixture fixture;
  for (const char* line : {"LOCKPORTX 1", "HELLO", "UNLOCKPORTX 1"}) {
    auto client = fixture.Connect();
    client->SendLine(line);
    EXPECT_TRUE(client->ClosedByServer(2000)) << line;
  }
  // UNLOCKPORT alone is the command word itself and is answered.
  auto client = fixture.Connect();
  // The blank line does not close the connection, since the request after it is still answered.
  client->SendLine("");
  // UNLOCKPORT without a port number is refused with 292 rather than being treated like the lines
  // above.
  EXPECT_EQ(client->Request("UNLOCKPORT").code, 292);
}

TEST(Protocol, OverLongLineEndsTheConnection) {
  TServerFixture fixture;
  auto client = fixture.Connect();
  // 16400 characters of payload is over the limit, so the server drops the connection instead of
  // replying.
  client->SendLine("COMMAND " + std::string(16400, '0'));
  EXPECT_TRUE(client->ClosedByServer(2000));
  // The longest line allowed is still served.
  auto second = fixture.Connect();
  // 11 characters of "GETVERSION " plus 16373 fillers make exactly 16384 characters, not counting
  // CRLF.
  EXPECT_EQ(second->Request("GETVERSION " + std::string(16384 - 11, 'x')).code, 300);
}

TEST(Protocol, RepliesOnTheWire) {
  testing_support::TScriptedPrinter com1, com3;
  TServerFixture fixture("[Ports]\nCOM3=" + com3.Path() + "\nCOM1=" + com1.Path() + "\n");
  // The first port listed may be preceded by ports with real hardware; ours come in order.
  const std::string names = fixture.RawExchange("GETPORTNAMES");
  // Every reply line before the last joins its code to the text with "-", and the last line uses a
  // blank.
  EXPECT_NE(names.find("300-COM1\r\n"), std::string::npos) << names;
  EXPECT_TRUE(names.ends_with("300 COM3\r\n")) << names;

  // A silent printer: the link fails and the client gets the Russian text in Windows-1251.
  const std::string lost = fixture.RawExchange("OPENPORT 3 9600 20\r\nCOMMAND " +
                                               net_testing::Record("\x10\x1E\x00\x00\x00"));
  EXPECT_EQ(lost, "300 No error\r\n299 \xCD\xE5\xF2 \xF1\xE2\xFF\xE7\xE8\r\n");
  // A reply with no text is the bare code and CRLF.
  EXPECT_EQ(fixture.RawExchange("OPENSESSION 1234 CASH1 41424320"), "300\r\n");
}

TEST(Protocol, OpenSessionStoresTheClientsIdentity) {
  TServerFixture fixture;
  auto client = fixture.Connect();
  // The application name travels as hexadecimal Windows-1251 text: "Касса 1".
  EXPECT_EQ(client->Request("OPENSESSION 1234 CASH1 CAE0F1F1E02031").code, 300);
  // Sessions() is read straight from the server after the reply, so the identity is already
  // stored.
  const auto sessions = fixture.Server().Sessions().List();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].processId, "1234");
  EXPECT_EQ(sessions[0].computer, "CASH1");
  EXPECT_EQ(sessions[0].application, "Касса 1");
}

TEST(Protocol, FailuresAreLoggedInRussian) {
  testing_support::TLogCapture capture;
  // LogEnabled=1 makes each request line appear at DEBUG, which the capture collects.
  TServerFixture fixture("LogEnabled=1\n");
  auto client = fixture.Connect();
  // The missing third argument fails as an empty integer, the same way as bare OPENPORT above.
  client->Request("OPENPORT 7 9600");
  const auto lines = capture.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[DEBUG] OPENPORT 7 9600"), lines.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "[ERROR] Ошибка:  '' is not a valid integer value"),
      lines.end());
}

}  // namespace
