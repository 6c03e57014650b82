/*
 * Runs TLocalConnection::Send against a scripted printer on a serial port and checks, per case,
 * the exact bytes the host sent, the answer returned and the ECommunicationError text. The host
 * opens each exchange with ENQ; a NAK means the printer is ready for the frame, while an ACK means
 * it still holds an answer, which the host reads, acknowledges and drops before asking again. Once
 * the frame is acknowledged the host reads the answer and confirms it with ACK. Refusals, silence
 * and stale answers are each tolerated a bounded number of times before Send throws.
 */
#include "fiscal/link/local_connection.h"

#include <gtest/gtest.h>

#include <optional>

#include "fiscal/link/serial_port.h"
#include "support/log_capture.h"
#include "support/scripted_printer.h"

namespace {

using fiscal::link::ECommunicationError;
using fiscal::link::TLocalConnection;
using fiscal::link::TSerialPort;
using testing_support::Bytes;
using testing_support::TScriptedPrinter;

constexpr int kPort = 41;
constexpr int kPortTimeoutMs = 250;

const std::string kENQ = Bytes("05");
const std::string kACK = Bytes("06");
const std::string kNAK = Bytes("15");
const std::string kFrame = Bytes("02 03 01 02 03 03");
const std::string kAnswer = Bytes("02 02 01 00 03");

// Each step pairs the bytes the host must send with the bytes the printer replies; an empty reply
// leaves the host with nothing to read.
struct TExchangeCase {
  const char* name;
  std::vector<TScriptedPrinter::TStep> steps;
  std::string answer;                // expected answer on success
  std::optional<std::string> error;  // expected ECommunicationError text
};

std::vector<TExchangeCase> Cases() {
  const std::string badAnswer = Bytes("02 02 01 00 07");
  const std::string stale = Bytes("02 02 10 00 12");
  // The cases fix the limits: the frame is sent at most three times, three ENQs that get no valid
  // reply end the exchange, and so do three stale answers in a row. A bad checksum is answered
  // with NAK and then ENQ, which asks the printer to repeat the answer.
  return {
      {"Undisturbed", {{kENQ, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}}, kAnswer, {}},
      {"StaleAnswerIsAcknowledgedAndSkipped",
       {{kENQ, kACK + stale}, {kACK, ""}, {kENQ, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}},
       kAnswer,
       {}},
      {"FrameRefusedTwiceThenTaken",
       {{kENQ, kNAK}, {kFrame, kNAK}, {kFrame, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}},
       kAnswer,
       {}},
      {"FrameRefusedThreeTimes",
       {{kENQ, kNAK}, {kFrame, kNAK}, {kFrame, kNAK}, {kFrame, kNAK}},
       "",
       "Not connected"},
      {"WrongChecksumRepairedByEnq",
       {{kENQ, kNAK}, {kFrame, kACK + badAnswer}, {kNAK, ""}, {kENQ, kACK + kAnswer}, {kACK, ""}},
       kAnswer,
       {}},
      // The printer has nothing to repeat: the corrupt answer must not pass for a good one.
      {"WrongChecksumThenNakToEnq",
       {{kENQ, kNAK}, {kFrame, kACK + badAnswer}, {kNAK, ""}, {kENQ, kNAK}},
       "",
       "Not connected"},
      {"SilentPrinterGetsThreeEnq",
       {{kENQ, ""}, {kENQ, ""}, {kENQ, ""}},
       "",
       "Not connected, MaxENQCount"},
      {"GarbageToEnqCountsAsSilence",
       {{kENQ, Bytes("33")}, {kENQ, ""}, {kENQ, ""}},
       "",
       "Not connected, MaxENQCount"},
      {"EndlessStaleAnswers",
       {{kENQ, kACK + stale},
        {kACK, ""},
        {kENQ, kACK + stale},
        {kACK, ""},
        {kENQ, kACK + stale},
        {kACK, ""}},
       "",
       "Not connected, MaxAnsCount"},
      {"AckWithoutFrame", {{kENQ, kACK + Bytes("33")}}, "", "Error reading answer"},
      {"FrameNotAcknowledged", {{kENQ, kNAK}, {kFrame, ""}}, "", "Not connected"},
      {"NoAnswerAfterFrame", {{kENQ, kNAK}, {kFrame, kACK}}, "", "Not connected"},
      {"BodyStopsShort",
       {{kENQ, kNAK}, {kFrame, kACK + Bytes("02 05 01 00")}},
       "",
       "Device not connected"},
  };
}

// gtest prints a failing parameter by its name instead of its raw bytes.
void PrintTo(const TExchangeCase& c, std::ostream* out) { *out << c.name; }

class LocalConnectionTest : public ::testing::TestWithParam<TExchangeCase> {};

TEST_P(LocalConnectionTest, BytesOnTheLineAndOutcome) {
  const TExchangeCase& c = GetParam();
  TScriptedPrinter printer;
  TSerialPort port(kPort, printer.Path());
  TLocalConnection connection(port);
  connection.Connect(9600, kPortTimeoutMs);
  printer.Run(c.steps);

  std::string answer;
  std::optional<std::string> error;
  try {
    // Every failing case expects the answer to stay empty, including the one where a corrupt
    // answer was already read.
    connection.Send(300, kFrame, answer);
  } catch (const ECommunicationError& e) {
    error = e.what();
  }
  // Any byte the host sent out of order, or too many or too few, shows up as a mismatch here.
  EXPECT_EQ(printer.Received(), printer.Expected());
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(answer, c.answer);
  // The lock is released whatever happened.
  EXPECT_TRUE(port.LockExchange(std::try_to_lock).owns_lock());
}

INSTANTIATE_TEST_SUITE_P(Exchanges, LocalConnectionTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalConnectionLog, UndisturbedExchangeWritesEightTrafficLines) {
  testing_support::TLogCapture capture;
  TScriptedPrinter printer;
  TSerialPort port(kPort, printer.Path());
  TLocalConnection connection(port);
  connection.Connect(9600, kPortTimeoutMs);
  printer.Run({{kENQ, kNAK}, {kFrame, kACK + kAnswer}, {kACK, ""}});
  std::string answer;
  connection.Send(300, kFrame, answer);
  printer.Received();

  // ENQ out, NAK in, frame out, ACK in, then the answer read in three pieces, start byte, length
  // byte, and the two data bytes plus checksum, and finally the host's ACK.
  const std::vector<std::string> expected = {
      "[DEBUG] -> 05", "[DEBUG] <- 15", "[DEBUG] -> 02 03 01 02 03 03", "[DEBUG] <- 06",
      "[DEBUG] <- 02", "[DEBUG] <- 02", "[DEBUG] <- 01 00 03",          "[DEBUG] -> 06"};
  EXPECT_EQ(testing_support::LastBetweenSeparators(capture.Lines()), expected);
}

TEST(LocalConnectionLog, NothingReadIsLoggedAsBarePrefix) {
  testing_support::TLogCapture capture;
  TScriptedPrinter printer;
  TSerialPort port(kPort, printer.Path());
  TLocalConnection connection(port);
  // A 20 ms timeout keeps the three silent ENQs short; each empty read is still logged, as the
  // bare prefix.
  connection.Connect(9600, 20);
  printer.Run({{kENQ, ""}, {kENQ, ""}, {kENQ, ""}});
  std::string answer;
  EXPECT_THROW(connection.Send(300, kFrame, answer), ECommunicationError);
  printer.Received();
  const auto lines = capture.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[DEBUG] <- "), 3);
}

}  // namespace
