#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/clock.h"
#include "common/driver_error.h"
#include "emulator/frsim.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "platform/port_map.h"
#include "printserver/net/port_table.h"
#include "printserver/net/sessions.h"
#include "server_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using fiscal::protocol::TPrinterFrame;
using net_testing::Record;
using net_testing::TServerFixture;
using testing_support::Bytes;
using testing_support::Exchanges;
using testing_support::TScriptedPrinter;

// Waits for something the server does after a client has gone.
template <typename TCondition>
bool Eventually(TCondition condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A scripted printer as COM1, a print server and one client that has opened COM1. More ports
// are "COMn=path" lines.
struct TOpenPrinter {
  explicit TOpenPrinter(const std::string& params = "",
                        common::IClock& clock = common::SystemClock(),
                        const std::string& morePorts = "")
      : fixture(params + "[Ports]\nCOM1=" + printer.Path() + "\n" + morePorts, clock) {
    client = fixture.Connect();
    opened = client->Request("OPENPORT 1 115200 500").code == 300;
  }
  TScriptedPrinter printer;
  TServerFixture fixture;
  std::unique_ptr<fiscal::remote::TPrintServerClient> client;
  bool opened = false;
};

TEST(Sessions, TwoClientsAndTheirLocks) {
  TServerFixture fixture;
  auto a = fixture.Connect();
  auto b = fixture.Connect();
  EXPECT_EQ(a->Request("LOCKPORT 1").code, 300);
  const auto refused = b->Request("LOCKPORT 1");
  EXPECT_EQ(refused.code, 282);
  EXPECT_EQ(refused.Text(), "Порт заблокирован");
  EXPECT_EQ(a->Request("LOCKPORT 1").code, 300);  // again by the holder
  EXPECT_EQ(a->Request("UNLOCKPORT 1").code, 300);
  EXPECT_EQ(b->Request("LOCKPORT 1").code, 300);
  EXPECT_EQ(a->Request("UNLOCKPORT 1").code, 282);
  // Unlocking a port nobody touched creates no entry.
  EXPECT_EQ(a->Request("UNLOCKPORT 9").code, 300);
  auto& ports = fixture.Server().Ports();
  auto lock = ports.Lock();
  EXPECT_EQ(ports.Find(9), nullptr);
}

TEST(Sessions, DisconnectReleasesItsCurrentPortOnly) {
  TScriptedPrinter printer;
  TServerFixture fixture("[Ports]\nCOM2=" + printer.Path() + "\n");
  auto a = fixture.Connect();
  auto b = fixture.Connect();
  ASSERT_EQ(b->Request("GETVERSION").code, 300);  // a reply means b's session exists
  ASSERT_EQ(a->Request("OPENPORT 2 9600 50").code, 300);
  ASSERT_EQ(a->Request("LOCKPORT 2").code, 300);
  ASSERT_EQ(a->Request("LOCKPORT 3").code, 300);
  EXPECT_TRUE(fixture.PortOpen(2));
  a.reset();
  ASSERT_TRUE(Eventually([&] { return fixture.SessionCount() == 1; }));
  EXPECT_FALSE(fixture.PortOpen(2));
  EXPECT_EQ(b->Request("LOCKPORT 2").code, 300);
  EXPECT_EQ(b->Request("LOCKPORT 3").code, 282);  // stays until an administrator frees it
  EXPECT_EQ(b->Request("ADMINUNLOCKPORT 3").code, 300);
  EXPECT_EQ(b->Request("LOCKPORT 3").code, 300);
}

TEST(Sessions, ALockLeftBehindIsNotInheritedByALaterSession) {
  // The list used directly: a session created right after another one has gone is likely to
  // reuse its memory, which must not make it the holder of the old session's locks.
  const platform::TPortMap portMap;
  printserver::net::TPorts ports(portMap, {});
  printserver::net::TSessions sessions({ports, common::SystemClock(), {}, 0, 0, nullptr});
  sessions.Create(1).LockPort(3);
  sessions.Destroy(1);
  auto& later = sessions.Create(2);
  try {
    later.LockPort(3);
    ADD_FAILURE() << "the lock of the session that left was taken over";
  } catch (const common::EDriverError& error) {
    EXPECT_EQ(error.Code(), -18);
  }
  EXPECT_THROW(later.UnlockPort(3), common::EDriverError);
  sessions.Clear();
}

TEST(Sessions, OthersAreServedWhileACommandWaitsForThePrinter) {
  TOpenPrinter open;
  ASSERT_TRUE(open.opened);
  auto leaving = open.fixture.Connect();
  ASSERT_EQ(leaving->Request("GETVERSION").code, 300);  // its session exists
  // The printer takes the frame and keeps its answer until the test lets it go.
  open.printer.Run({{Bytes("05"), Bytes("15")},
                    {TPrinterFrame::Encode(Bytes("11 1E 00 00 00")), Bytes("06")},
                    {"", TPrinterFrame::Encode(Bytes("11 00 1E")), true},
                    {Bytes("06"), ""}});
  fiscal::remote::TReply reply;
  std::jthread running(
      [&] { reply = open.client->Request("COMMAND " + Record(Bytes("11 1E 00 00 00"), 30000)); });
  ASSERT_TRUE(open.printer.WaitUntilHeld(5000));

  // A client that connects now is answered at once, and one that leaves is gone at once.
  auto late = open.fixture.Connect();
  EXPECT_EQ(late->Request("GETVERSION").code, 300);
  EXPECT_EQ(late->Request("ADMINUNLOCKALL").code, 300);
  leaving.reset();
  EXPECT_TRUE(Eventually([&] { return open.fixture.SessionCount() == 2; }));

  open.printer.Release();
  running.join();
  EXPECT_EQ(reply.Text(), "02 03 11 00 1E 0C");
}

TEST(Sessions, CommandRecordsRunUntilANonZeroCode) {
  TOpenPrinter open;
  ASSERT_TRUE(open.opened);
  auto& printer = open.printer;
  auto& client = open.client;

  printer.Run(Exchanges({{Bytes("11 1E 00 00 00"), Bytes("11 00 1E")},
                         {Bytes("1A 1E 00 00 00 01"), Bytes("1A 33")}}));
  const std::string three = Record(Bytes("11 1E 00 00 00")) + Record(Bytes("1A 1E 00 00 00 01")) +
                            Record(Bytes("11 1E 00 00 00"));
  const auto reply = client->Request("COMMAND " + three);
  EXPECT_EQ(reply.code, 300);
  EXPECT_EQ(reply.Text(), "02 02 1A 33 2B");
  EXPECT_EQ(printer.Received(), printer.Expected());  // the third record was never sent
}

TEST(Sessions, PayloadsThatRunNothing) {
  TOpenPrinter open;
  ASSERT_TRUE(open.opened);
  open.printer.Run({});
  const struct {
    std::string payload;
    int code;
    std::string text;
  } cases[] = {
      // A time-out and a frame short by its LRC; the text after the blank is not looked at.
      {"E80300000205111E00 ignored after the blank", 300, ""},
      {"E8030000G205111E0000000A", 292, "Неверный шестнадцатеричный текст: символ 'G' в позиции 9"},
      // A whole record before the fault is not sent either.
      {"E80300000205111E0000000AЯ", 292,
       "Неверный шестнадцатеричный текст: символ 'Я' в позиции 25"},
      {"E803-000", 292, "Неверный шестнадцатеричный текст: символ '-' в позиции 5"},
  };
  for (const auto& c : cases) {
    const auto reply = open.client->Request("COMMAND " + c.payload);
    EXPECT_EQ(reply.code, c.code) << c.payload;
    EXPECT_EQ(reply.Text(), c.text) << c.payload;
  }
  EXPECT_EQ(open.printer.Received(), "");
}

TEST(Sessions, RequestsQueuedWhenTheServerStopsAreNotStarted) {
  TOpenPrinter open;
  ASSERT_TRUE(open.opened);
  auto queued = open.fixture.Connect();
  open.printer.Run({{Bytes("05"), Bytes("15")},
                    {TPrinterFrame::Encode(Bytes("11 1E 00 00 00")), Bytes("06")},
                    {"", TPrinterFrame::Encode(Bytes("11 00 1E")), true},
                    {Bytes("06"), ""}});
  open.client->SendLine("COMMAND " + Record(Bytes("11 1E 00 00 00"), 30000));
  ASSERT_TRUE(open.printer.WaitUntilHeld(5000));
  queued->SendLine("COMMAND " + Record(Bytes("13 1E 00 00 00"), 30000));

  open.fixture.Server().Stop();
  open.printer.Release();
  // The stop ended the running exchange, and the queued request sent nothing, not even ENQ.
  EXPECT_EQ(open.printer.Received(), Bytes("05") + TPrinterFrame::Encode(Bytes("11 1E 00 00 00")));
}

TEST(Sessions, TimeoutsGivenByClientsAreCapped) {
  testing_support::TLogCapture capture;
  TOpenPrinter open("LogEnabled=1\n");
  ASSERT_TRUE(open.opened);
  const auto portTimeout = [&] {
    auto& ports = open.fixture.Server().Ports();
    auto lock = ports.Lock();
    return ports.Find(1)->SerialPort().Timeout();
  };
  EXPECT_EQ(portTimeout(), 500);
  ASSERT_EQ(open.client->Request("OPENPORT 1 115200 -5").code, 300);
  EXPECT_EQ(portTimeout(), 0);
  ASSERT_EQ(open.client->Request("OPENPORT 1 115200 2000000000").code, 300);
  EXPECT_EQ(portTimeout(), printserver::net::kMaxPortTimeoutMs);

  open.printer.Run(Exchanges({{Bytes("11 1E 00 00 00"), Bytes("11 00 1E")}}));
  const auto reply = open.client->Request(
      "COMMAND FFFFFFFF" +
      fiscal::protocol::StrToHexText(TPrinterFrame::Encode(Bytes("11 1E 00 00 00"))));
  EXPECT_EQ(reply.Text(), "02 03 11 00 1E 0C");
  const auto lines = capture.Lines();
  for (const char* line : {"[ INFO] OPENPORT: time-out 2000000000 ms cut to 10000 ms",
                           "[ INFO] OPENPORT: time-out -5 ms cut to 0 ms",
                           "[ INFO] COMMAND: answer time-out 4294967295 ms cut to 60000 ms"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

TEST(Sessions, CommandAfterAPrintingCommandWaitsForThePrintEnd) {
  TOpenPrinter open;
  ASSERT_TRUE(open.opened);
  auto& printer = open.printer;
  auto& client = open.client;

  // A sale (a printing command), then a status request of operator 2: before it goes out the
  // server polls the long status with operator 2's password until printing has ended.
  std::string printing(46, '\0');
  printing[13] = 8;
  printing[14] = 4;
  std::string ready = printing;
  ready[14] = 0;
  printer.Run(Exchanges({{Bytes("80 1E 00 00 00"), Bytes("80 00 1E")},
                         {Bytes("11 02 00 00 00"), Bytes("11 00") + printing},
                         {Bytes("11 02 00 00 00"), Bytes("11 00") + ready},
                         {Bytes("10 02 00 00 00"), Bytes("10 00 02")}}));
  const auto reply = client->Request("COMMAND " + Record(Bytes("80 1E 00 00 00")) +
                                     Record(Bytes("10 02 00 00 00")));
  EXPECT_EQ(reply.Text(), "02 03 10 00 02 11");
  EXPECT_EQ(printer.Received(), printer.Expected());
}

TEST(Sessions, ThePrintWaitFollowsTheSessionToItsNewPort) {
  TScriptedPrinter second;
  TOpenPrinter open("", common::SystemClock(), "COM2=" + second.Path() + "\n");
  ASSERT_TRUE(open.opened);
  // A sale, then a beep: the wait between them polls the long status of the same printer.
  std::string ready(46, '\0');
  ready[13] = 8;
  const auto script = Exchanges({{Bytes("80 1E 00 00 00"), Bytes("80 00 1E")},
                                 {Bytes("11 1E 00 00 00"), Bytes("11 00") + ready},
                                 {Bytes("13 1E 00 00 00"), Bytes("13 00 1E")}});
  const std::string request =
      "COMMAND " + Record(Bytes("80 1E 00 00 00")) + Record(Bytes("13 1E 00 00 00"));

  open.printer.Run(script);
  EXPECT_EQ(open.client->Request(request).code, 300);
  EXPECT_EQ(open.printer.Received(), open.printer.Expected());

  ASSERT_EQ(open.client->Request("OPENPORT 2 115200 500").code, 300);
  second.Run(script);
  EXPECT_EQ(open.client->Request(request).Text(), "02 03 13 00 1E 0E");
  EXPECT_EQ(second.Received(), second.Expected());
}

TEST(Sessions, BusyPrinterGetsTheCommandAgainAfterTheWait) {
  TOpenPrinter open("StatusCommand=1\n");
  ASSERT_TRUE(open.opened);
  auto& printer = open.printer;
  auto& client = open.client;

  // 50h: still printing the previous command. The wait uses the short status (10h) as set,
  // asking as the operator of the refused command.
  printer.Run(Exchanges({{Bytes("17 1E 00 00 00 02 41"), Bytes("17 50")},
                         {Bytes("10 1E 00 00 00"), Bytes("10 00 1E 00 00 02 00")},
                         {Bytes("17 1E 00 00 00 02 41"), Bytes("17 00 1E")}}));
  const auto reply = client->Request("COMMAND " + Record(Bytes("17 1E 00 00 00 02 41")));
  EXPECT_EQ(reply.Text(), "02 03 17 00 1E 0A");
  EXPECT_EQ(printer.Received(), printer.Expected());
}

TEST(Sessions, APrinterThatStaysBusyEndsTheRequestAtThePrintWaitLimit) {
  common::TManualClock clock;
  TOpenPrinter open("StatusCommand=1\nPrintWaitTimeout=1\n", clock);
  ASSERT_TRUE(open.opened);
  // The status says the printer is ready, yet the command keeps getting 50h: it is sent again
  // every 100 ms until the second of PrintWaitTimeout has passed.
  const std::pair<std::string, std::string> busy = {Bytes("17 1E 00 00 00 02 41"), Bytes("17 50")};
  const std::pair<std::string, std::string> ready = {Bytes("10 1E 00 00 00"),
                                                     Bytes("10 00 1E 00 00 02 00")};
  std::vector<std::pair<std::string, std::string>> exchanges = {busy};
  for (int i = 0; i < 9; ++i) {
    exchanges.push_back(ready);
    exchanges.push_back(busy);
  }
  open.printer.Run(Exchanges(exchanges));
  const auto reply = open.client->Request("COMMAND " + Record(Bytes("17 1E 00 00 00 02 41")));
  EXPECT_EQ(reply.code, 292);
  EXPECT_EQ(reply.Text(), "Печать не завершилась за 1 с (PrintWaitTimeout)");
  EXPECT_EQ(open.printer.Received(), open.printer.Expected());
  EXPECT_EQ(clock.SleptMs(), 1000);
}

TEST(Sessions, APrinterThatKeepsPrintingEndsTheRequestAtThePrintWaitLimit) {
  common::TManualClock clock;
  TOpenPrinter open("StatusCommand=1\nPrintWaitTimeout=1\n", clock);
  ASSERT_TRUE(open.opened);
  // After a sale the printer says "printing" (submode 5) at every poll, 100 ms apart.
  std::vector<std::pair<std::string, std::string>> exchanges = {
      {Bytes("80 1E 00 00 00"), Bytes("80 00 1E")}};
  for (int i = 0; i < 10; ++i) {
    exchanges.push_back({Bytes("10 1E 00 00 00"), Bytes("10 00 1E 00 00 02 05")});
  }
  open.printer.Run(Exchanges(exchanges));
  const auto reply = open.client->Request("COMMAND " + Record(Bytes("80 1E 00 00 00")) +
                                          Record(Bytes("10 1E 00 00 00")));
  EXPECT_EQ(reply.code, 292);
  EXPECT_EQ(reply.Text(), "Печать не завершилась за 1 с (PrintWaitTimeout)");
  EXPECT_EQ(open.printer.Received(), open.printer.Expected());
  EXPECT_EQ(clock.SleptMs(), 1000);
}

TEST(Sessions, PaperOutDuringTheWaitFailsTheRequest) {
  TOpenPrinter open("StatusCommand=1\n");
  ASSERT_TRUE(open.opened);
  auto& printer = open.printer;
  auto& client = open.client;
  printer.Run(Exchanges({{Bytes("17 1E 00 00 00 02 41"), Bytes("17 50")},
                         {Bytes("10 1E 00 00 00"), Bytes("10 00 1E 00 00 02 01")}}));
  const auto reply = client->Request("COMMAND " + Record(Bytes("17 1E 00 00 00 02 41")));
  EXPECT_EQ(reply.code, 292);
  EXPECT_EQ(reply.Text(), "Нет бумаги");
  EXPECT_EQ(printer.Received(), printer.Expected());
}

TEST(Sessions, IdlePortIsClosedAndReopensAtTheNextCommand) {
  common::TManualClock clock;
  TOpenPrinter open("SessionTimeoutEnabled=1\nSessionTimeout=10\n", clock);
  ASSERT_TRUE(open.opened);
  auto& printer = open.printer;
  auto& client = open.client;
  clock.Advance(10000);
  open.fixture.Server().CheckSessionTimeouts();
  EXPECT_TRUE(open.fixture.PortOpen(1));  // exactly the limit is not idle yet
  clock.Advance(1000);
  open.fixture.Server().CheckSessionTimeouts();
  EXPECT_FALSE(open.fixture.PortOpen(1));

  printer.Run(Exchanges({{Bytes("11 1E 00 00 00"), Bytes("11 00 1E")}}));
  EXPECT_EQ(client->Request("COMMAND " + Record(Bytes("11 1E 00 00 00"))).code, 300);
  EXPECT_TRUE(open.fixture.PortOpen(1));
  EXPECT_EQ(printer.Received(), printer.Expected());
}

TEST(Sessions, IdleCheckClosesOnlyThePortOfItsIdleOpenerAndNotWhileInUse) {
  common::TManualClock clock;
  TOpenPrinter open("SessionTimeoutEnabled=1\nSessionTimeout=10\n", clock);
  ASSERT_TRUE(open.opened);
  auto& server = open.fixture.Server();
  // Another client on COM1 without having opened it: every session starts on port 1.
  auto other = open.fixture.Connect();
  ASSERT_EQ(other->Request("OPENSESSION 1 CASH2 41").code, 300);

  clock.Advance(11000);
  ASSERT_EQ(open.client->Request("LOCKPORT 5").code, 300);  // the opener is busy again
  server.CheckSessionTimeouts();
  EXPECT_TRUE(open.fixture.PortOpen(1)) << "an idle client closed a port it never opened";

  // The opener falls idle while the other client's command is exchanging on COM1.
  open.printer.Run({{Bytes("05"), Bytes("15")},
                    {TPrinterFrame::Encode(Bytes("11 1E 00 00 00")), Bytes("06")},
                    {"", TPrinterFrame::Encode(Bytes("11 00 1E")), true},
                    {Bytes("06"), ""}});
  fiscal::remote::TReply reply;
  std::jthread running(
      [&] { reply = other->Request("COMMAND " + Record(Bytes("11 1E 00 00 00"), 30000)); });
  ASSERT_TRUE(open.printer.WaitUntilHeld(5000));
  clock.Advance(11000);
  server.CheckSessionTimeouts();
  EXPECT_TRUE(open.fixture.PortOpen(1)) << "closed under a running command";
  open.printer.Release();
  running.join();
  EXPECT_EQ(reply.Text(), "02 03 11 00 1E 0C");

  server.CheckSessionTimeouts();
  EXPECT_FALSE(open.fixture.PortOpen(1));
}

TEST(Sessions, ClientVanishingMidExchangeLeavesTheServerWorking) {
  TScriptedPrinter printer;
  TServerFixture fixture("[Ports]\nCOM1=" + printer.Path() + "\n");
  {
    auto leaving = fixture.Connect();
    ASSERT_EQ(leaving->Request("OPENPORT 1 115200 200").code, 300);
    // The printer takes the frame and answers only after the client has gone.
    printer.Run({{Bytes("05"), Bytes("15")}, {Bytes("02 05 11 1E 00 00 00 0A"), Bytes("06")}});
    leaving->SendLine("COMMAND " + Record(Bytes("11 1E 00 00 00")));
  }
  printer.Received();
  ASSERT_TRUE(Eventually([&] { return fixture.SessionCount() == 0; }));
  EXPECT_FALSE(fixture.PortOpen(1));
  auto next = fixture.Connect();
  EXPECT_EQ(next->Request("GETVERSION").code, 300);
}

TEST(Sessions, PrinterThatComesBackIsFoundWithoutReopeningThePort) {
  // COM1 names a link that is pointed at whichever printer is there, as frsim --link does.
  testing_support::TTempDir dir;
  const auto link = dir.Path() / "COM1";
  emulator::TFrsimOptions options;
  options.lineTimeMs = 0;
  auto printer = std::make_unique<emulator::TFrsim>(options);
  std::filesystem::create_symlink(printer->Path(), link);
  TServerFixture fixture("[Ports]\nCOM1=" + link.string() + "\n");
  auto client = fixture.Connect();
  ASSERT_EQ(client->Request("OPENPORT 1 115200 200").code, 300);
  const std::string status = "COMMAND " + Record(Bytes("11 1E 00 00 00"));
  EXPECT_EQ(client->Request(status).code, 300);

  printer.reset();
  EXPECT_EQ(client->Request(status).code, 299);

  printer = std::make_unique<emulator::TFrsim>(options);
  std::filesystem::remove(link);
  std::filesystem::create_symlink(printer->Path(), link);
  EXPECT_EQ(client->Request(status).code, 300);
}

}  // namespace
