/*
 * Drives TProtocol::Exchange for one frame against a scripted printer, one table case at a time.
 * Each case lists the bytes the printer expects in turn with what it answers. It also gives either
 * the EDriverError code the exchange must throw, or the result code and answer the protocol must
 * keep. The printer records what it actually received, so each case checks the bytes the protocol
 * sent as well as the outcome. Two further tests cover the errors Open gives for a busy or missing
 * device and a stop request that ends a wait for a silent printer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "common/driver_error.h"
#include "frserver/core/protocol.h"
#include "frserver/core/result_texts.h"
#include "platform/port_map.h"
#include "platform/serial_device.h"
#include "support/scripted_printer.h"

namespace {

using frserver::core::TProtocol;
using testing_support::Bytes;
using testing_support::TScriptedPrinter;

// Port number mapped in each test onto the scripted printer's device path.
constexpr int kPort = 5;
// The printer's replies wait the byte time-out (plus 1 ms): room for a slow machine.
constexpr uint32_t kByteTimeoutMs = 300;
// The wait for an answer after the frame's ACK; NoAnswerWithinTheCommandTimeout ends when it runs
// out.
constexpr uint32_t kCommandTimeoutMs = 400;

const std::string kENQ = Bytes("05");
const std::string kACK = Bytes("06");
const std::string kNAK = Bytes("15");
// Frames are STX, length, data and a checksum that is the XOR of length and data. kFrame:
// 03^01^02^03 = 03. kAnswer: 02^01^00 = 03. kStale: 02^10^00 = 12. WrongChecksum uses 07 where 03
// is right.
const std::string kFrame = Bytes("02 03 01 02 03 03");
const std::string kAnswer = Bytes("02 02 01 00 03");
const std::string kStale = Bytes("02 02 10 00 12");

struct TExchangeCase {
  const char* name;
  std::vector<TScriptedPrinter::TStep> steps;
  std::optional<int32_t> thrown;  // the EDriverError code the exchange raises
  int32_t resultCode = 0;
  std::string answer;
};

void PrintTo(const TExchangeCase& c, std::ostream* out) { *out << c.name; }

std::vector<TExchangeCase> Cases() {
  // Each step is the bytes the printer waits for, then its reply. ENQ answered by NAK means the
  // printer is ready for a frame. ENQ answered by ACK and a frame means an answer is still
  // pending; the protocol reads it, ACKs it and enquires again. Three failed or pending enquiries,
  // or a frame refused three times, raise code -1. An answer cut short keeps result -1 without a
  // throw.
  return {
      {"Undisturbed", {{kENQ, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}}, {}, 0, kAnswer},
      {"PendingAnswerIsAcknowledgedAndDropped",
       {{kENQ, kACK + kStale}, {kACK, ""}, {kENQ, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}},
       {},
       0,
       kAnswer},
      // Three pending answers are one too many; the frame is never sent.
      {"ThreePendingAnswers",
       {{kENQ, kACK + kStale},
        {kACK, ""},
        {kENQ, kACK + kStale},
        {kACK, ""},
        {kENQ, kACK + kStale},
        {kACK, ""}},
       -1,
       0,
       ""},
      {"SilentPrinterGetsThreeEnquiries", {{kENQ, ""}, {kENQ, ""}, {kENQ, ""}}, -1, 0, ""},
      {"TwoFailedEnquiriesAreTolerated",
       {{kENQ, Bytes("33")}, {kENQ, ""}, {kENQ, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}},
       {},
       0,
       kAnswer},
      {"FrameRefusedTwiceThenTaken",
       {{kENQ, kNAK}, {kFrame, kNAK}, {kFrame, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}},
       {},
       0,
       kAnswer},
      // No fourth attempt follows the third NAK.
      {"FrameRefusedThreeTimes",
       {{kENQ, kNAK}, {kFrame, kNAK}, {kFrame, kNAK}, {kFrame, kNAK}},
       -1,
       0,
       ""},
      {"FrameNotAcknowledged", {{kENQ, kNAK}, {kFrame, ""}}, -1, 0, ""},
      {"FrameAnsweredByGarbage", {{kENQ, kNAK}, {kFrame, Bytes("33")}}, -1, 0, ""},
      // The answer that stops short is kept as it came and gets no reply.
      {"BodyStopsOneByteShort",
       {{kENQ, kNAK}, {kFrame, kACK + Bytes("02 03 01 00")}},
       {},
       -1,
       Bytes("02 03 01 00")},
      // A wrong checksum is refused with NAK, and no enquiry follows.
      {"WrongChecksum",
       {{kENQ, kNAK}, {kFrame, kACK + Bytes("02 02 01 00 07")}, {kNAK, ""}},
       {},
       0,
       Bytes("02 02 01 00 07")},
      {"NoAnswerWithinTheCommandTimeout", {{kENQ, kNAK}, {kFrame, kACK}}, {}, 0, ""},
      {"FirstAnswerByteNotStx", {{kENQ, kNAK}, {kFrame, kACK + Bytes("33")}}, {}, 0, Bytes("33")},
      // A broken answer left from before is dropped with its outcome: it does not spoil the
      // complete answer to this exchange.
      {"CutPendingAnswerDoesNotSpoilTheResult",
       {{kENQ, kACK + Bytes("02 05 01 00")}, {kENQ, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}},
       {},
       0,
       kAnswer},
  };
}

class ExchangeTest : public ::testing::TestWithParam<TExchangeCase> {};

TEST_P(ExchangeTest, SendsWhatTheScriptExpectsAndEndsAsItSays) {
  const TExchangeCase& c = GetParam();
  TScriptedPrinter printer;
  platform::TPortMap portMap;
  portMap.SetDevice(kPort, printer.Path());
  // An empty stop token: nothing can interrupt these exchanges.
  TProtocol protocol(portMap, {});
  protocol.SetByteTimeout(kByteTimeoutMs);
  protocol.Open(kPort, 115200);
  printer.Run(c.steps);

  std::optional<int32_t> thrown;
  try {
    protocol.Exchange(kCommandTimeoutMs, kFrame);
  } catch (const common::EDriverError& error) {
    thrown = error.Code();
    // Every failure that throws carries the same no-link text, whatever the step.
    EXPECT_STREQ(error.what(), frserver::core::kNoLinkText);
  }

  // The received bytes must equal the script exactly, which also shows that nothing was sent past
  // it, such as a fourth frame or an ACK to a bad answer.
  EXPECT_EQ(printer.Received(), printer.Expected());
  EXPECT_EQ(thrown, c.thrown);
  if (!c.thrown) {
    EXPECT_EQ(protocol.ResultCode(), c.resultCode);
    // Cases use only codes 0 and -1, so the text is either "Ошибок нет" or "Нет связи".
    EXPECT_EQ(protocol.ResultText(), c.resultCode == 0 ? "Ошибок нет" : "Нет связи");
    EXPECT_EQ(protocol.Answer(), c.answer);
  }
}

INSTANTIATE_TEST_SUITE_P(Tovik, ExchangeTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TovikComm, OpeningErrorsTellAMissingDeviceFromOneHeldByAnotherProgram) {
  TScriptedPrinter printer;
  platform::TPortMap portMap;
  portMap.SetDevice(kPort, printer.Path());
  portMap.SetDevice(kPort + 1, "/dev/no-such-tty");
  // Both protocols share one port map, so both resolve kPort to the same device.
  TProtocol first(portMap, {});
  TProtocol second(portMap, {});
  first.Open(kPort, 9600);
  // Returns (0, "") when Open succeeds, so an unexpected success also fails the comparisons.
  const auto codeOf = [&](int port) {
    try {
      second.Open(port, 9600);
    } catch (const common::EDriverError& error) {
      return std::make_pair(error.Code(), std::string(error.what()));
    }
    return std::make_pair(0, std::string());
  };
  // The device held by the first protocol gives -3, and a path with no device gives -2. Neither
  // failed open leaves the second protocol open, and it succeeds once the first closes.
  EXPECT_EQ(codeOf(kPort), std::make_pair(-3, std::string("СOM порт занят другим приложением")));
  EXPECT_EQ(codeOf(kPort + 1), std::make_pair(-2, std::string("СOM порт не доступен")));
  EXPECT_FALSE(second.IsOpen());
  first.Close();
  second.Open(kPort, 9600);
  EXPECT_TRUE(second.IsOpen());
}

}  // namespace

namespace {

TEST(TovikComm, AStopRequestEndsAnExchangeThatWaitsForASilentPrinter) {
  TScriptedPrinter printer;
  platform::TPortMap portMap;
  portMap.SetDevice(kPort, printer.Path());
  std::stop_source stop;
  TProtocol protocol(portMap, stop.get_token());
  // With the longest byte time-out allowed, only the stop request can end the wait quickly.
  protocol.SetByteTimeout(frserver::core::TComm::kMaxByteTimeoutMs);
  protocol.Open(kPort, 9600);
  printer.Run({{kENQ, ""}});
  std::jthread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  // Without the stop the silent printer would end it as a lost link, many seconds later.
  EXPECT_THROW(protocol.Exchange(kCommandTimeoutMs, kFrame), platform::EStopRequested);
}

}  // namespace
