#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fiscal/protocol/printer_frame.h"
#include "server_fixture.h"
#include "support/log_capture.h"

namespace {

using fiscal::protocol::TPrinterFrame;
using fiscal::remote::TReply;
using net_testing::Eventually;
using net_testing::Record;
using net_testing::TServerFixture;
using testing_support::Bytes;
using testing_support::Exchanges;
using testing_support::TScriptedPrinter;

// How long a request queued behind another one is given to get through anyway.
constexpr int kQueuedMs = 1500;

const std::string kSale = Bytes("80 1E 00 00 00");
const std::string kStatus = Bytes("10 1E 00 00 00");
const std::string kBeep = Bytes("13 1E 00 00 00");
const std::string kBeepAnswer = "02 03 13 00 1E 0E";

// A sale, then a status request: between them the server waits for the end of printing, and the
// printer keeps the answer to the wait's long status poll until it is released.
std::vector<TScriptedPrinter::TStep> HeldPrintWait() {
  std::string ready(46, '\0');
  ready[13] = 8;  // mode 8, submode 0: printed
  auto steps = Exchanges({{kSale, Bytes("80 00 1E")}});
  steps.push_back({Bytes("05"), Bytes("15")});
  steps.push_back({TPrinterFrame::Encode(Bytes("11 1E 00 00 00")), Bytes("06")});
  steps.push_back({"", TPrinterFrame::Encode(Bytes("11 00") + ready), true});
  steps.push_back({Bytes("06"), ""});
  for (auto& step : Exchanges({{kStatus, Bytes("10 00 1E")}})) steps.push_back(step);
  return steps;
}
const std::string kHeldPrintWaitRequest = "COMMAND " + Record(kSale) + Record(kStatus);
const std::string kHeldPrintWaitAnswer = "02 03 10 00 1E 0D";

// What happened, in the order it happened.
class TEvents {
 public:
  void Add(const std::string& event) {
    std::scoped_lock lock(mutex_);
    events_.push_back(event);
    added_.notify_all();
  }
  // Whether the event happened within timeoutMs.
  bool WaitFor(const std::string& event, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      return std::find(events_.begin(), events_.end(), event) != events_.end();
    });
  }
  std::vector<std::string> List() {
    std::scoped_lock lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable added_;
  std::vector<std::string> events_;
};

// A print server with ParallelPorts as given and the log captured, so that a test knows when the
// server has read a request.
struct TParallelServer {
  TParallelServer(const std::string& parallelPorts, const std::string& ports)
      : fixture("LogEnabled=1\nParallelPorts=" + parallelPorts + "\n[Ports]\n" + ports) {}

  // Sends the request on a thread of its own; its reply is added to the events as `name`.
  std::jthread Start(fiscal::remote::TPrintServerClient& client, const std::string& line,
                     const std::string& name, TReply& reply) {
    return std::jthread([&client, line, name, &reply, this] {
      reply = client.Request(line);
      events.Add(name);
    });
  }
  bool RequestRead(const std::string& line) const {
    return Eventually([&] {
      const auto lines = capture.Lines();
      return std::find(lines.begin(), lines.end(), "[DEBUG] " + line) != lines.end();
    });
  }

  testing_support::TLogCapture capture;
  TServerFixture fixture;
  TEvents events;
};

TEST(ParallelPorts, ACommandOnAnotherPortIsAnsweredDuringAPrintWaitOnlyWhenSwitchedOn) {
  for (const std::string parallelPorts : {"0", "1"}) {
    SCOPED_TRACE("ParallelPorts=" + parallelPorts);
    TScriptedPrinter first, second;
    TParallelServer server(parallelPorts,
                           "COM1=" + first.Path() + "\nCOM2=" + second.Path() + "\n");
    auto onFirst = server.fixture.Connect();
    auto onSecond = server.fixture.Connect();
    ASSERT_EQ(onFirst->Request("OPENPORT 1 115200 500").code, 300);
    ASSERT_EQ(onSecond->Request("OPENPORT 2 115200 500").code, 300);
    first.Run(HeldPrintWait());
    second.Run(Exchanges({{kBeep, Bytes("13 00 1E")}}));

    TReply waiting, beep;
    auto waitingThread = server.Start(*onFirst, kHeldPrintWaitRequest, "COM1 answered", waiting);
    EXPECT_TRUE(first.WaitUntilHeld(5000));
    const std::string beepLine = "COMMAND " + Record(kBeep);
    auto beepThread = server.Start(*onSecond, beepLine, "COM2 answered", beep);
    EXPECT_TRUE(server.RequestRead(beepLine));
    server.events.WaitFor("COM2 answered", kQueuedMs);
    server.events.Add("COM1 released");
    first.Release();
    waitingThread.join();
    beepThread.join();

    // Switched on, COM2's command went through while COM1 waited; switched off, it went only
    // after COM1 was released.
    const auto events = server.events.List();
    const auto at = [&events](const std::string& event) {
      return std::find(events.begin(), events.end(), event) - events.begin();
    };
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(at("COM2 answered") < at("COM1 released"), parallelPorts == "1");
    EXPECT_EQ(waiting.Text(), kHeldPrintWaitAnswer);
    EXPECT_EQ(beep.Text(), kBeepAnswer);
    EXPECT_EQ(first.Received(), first.Expected());
    EXPECT_EQ(second.Received(), second.Expected());
  }
}

TEST(ParallelPorts, CommandsOnOnePortNeverInterleaveOnTheLine) {
  // A second client's command on the same port waits for the whole of the first one, the print
  // wait between its two exchanges included.
  for (const std::string parallelPorts : {"0", "1"}) {
    SCOPED_TRACE("ParallelPorts=" + parallelPorts);
    TScriptedPrinter printer;
    TParallelServer server(parallelPorts, "COM1=" + printer.Path() + "\n");
    auto waitingClient = server.fixture.Connect();
    auto beepClient = server.fixture.Connect();
    ASSERT_EQ(waitingClient->Request("OPENPORT 1 115200 500").code, 300);
    ASSERT_EQ(beepClient->Request("OPENPORT 1 115200 500").code, 300);
    auto steps = HeldPrintWait();
    for (auto& step : Exchanges({{kBeep, Bytes("13 00 1E")}})) steps.push_back(step);
    printer.Run(steps);

    TReply waiting, beep;
    auto waitingThread = server.Start(*waitingClient, kHeldPrintWaitRequest, "waited", waiting);
    EXPECT_TRUE(printer.WaitUntilHeld(5000));
    const std::string beepLine = "COMMAND " + Record(kBeep);
    auto beepThread = server.Start(*beepClient, beepLine, "beeped", beep);
    EXPECT_TRUE(server.RequestRead(beepLine));
    printer.Release();
    waitingThread.join();
    beepThread.join();

    EXPECT_EQ(waiting.Text(), kHeldPrintWaitAnswer);
    EXPECT_EQ(beep.Text(), kBeepAnswer);
    EXPECT_EQ(printer.Received(), printer.Expected());
  }
}

}  // namespace
