// tovik-cli: runs ITovik members of one object of an FR server, in order, over one connection.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/remote/tovik_client.h"
#include "fiscal/remote/tovik_members.h"

namespace {

using fiscal::remote::EParam;
using fiscal::remote::TMemberInfo;
using fiscal::remote::TTovikClient;

// These words are reserved: together with every known member name, each starts a new call on the
// command line.
constexpr const char* kSendWord = "send";
constexpr const char* kWaitWord = "wait";
// A wait keeps the object silent, to let a lock timer fire; an hour at most.
constexpr int kMaxWaitSeconds = 3600;

// One call as given on the command line.
struct TCall {
  const TMemberInfo* member = nullptr;  // none: "send" (command data made into a frame) or "wait"
  // Set for a wait call, whose single argument is the number of seconds.
  bool wait = false;
  std::vector<std::string> args;
};

// Ends the data of a send, so a send's data can never contain a word equal to send, wait or a
// member name.
bool IsCallWord(const std::string& word) {
  return word == kSendWord || word == kWaitWord ||
         fiscal::remote::FindMember(std::string_view(word)) != nullptr;
}

// Parameters of kind kOutLong come back from the call rather than from the command line, so they
// are not counted.
size_t InputCount(const TMemberInfo& member) {
  size_t count = 0;
  for (EParam param : member.params) count += param != EParam::kOutLong;
  return count;
}

// Walks the words left to right and splits them into calls. For example, "OpenPort 1 115200 50
// send 10 1E000000 wait 5", with OpenPort taking three inputs, gives OpenPort{1, 115200, 50}, then
// send{10, 1E000000}, then wait{5}. A member takes exactly its input count of words, and a send
// takes every word up to the next call word.
std::vector<TCall> ParseCalls(const std::vector<std::string>& words) {
  std::vector<TCall> calls;
  for (size_t i = 0; i < words.size();) {
    TCall call;
    if (words[i] == kWaitWord) {
      // The next word is taken as the seconds whatever it is; it is checked only when Run parses
      // it.
      if (i + 1 >= words.size()) throw std::runtime_error("wait takes a number of seconds");
      call.wait = true;
      call.args = {words[i + 1]};
      i += 2;
    } else if (words[i] != kSendWord) {
      call.member = fiscal::remote::FindMember(std::string_view(words[i]));
      if (!call.member) throw std::runtime_error("unknown member '" + words[i] + "'");
      const size_t count = InputCount(*call.member);
      // Too few words left is an error. Words beyond the count go to the next call, so a member
      // given too many arguments fails there as an unknown member.
      if (i + 1 + count > words.size()) {
        throw std::runtime_error(std::string(call.member->name) + " takes " +
                                 std::to_string(count) + " arguments");
      }
      call.args.assign(words.begin() + static_cast<long>(i) + 1,
                       words.begin() + static_cast<long>(i + 1 + count));
      i += 1 + count;
    } else {
      size_t end = i + 1;
      while (end < words.size() && !IsCallWord(words[end])) ++end;
      call.args.assign(words.begin() + static_cast<long>(i) + 1,
                       words.begin() + static_cast<long>(end));
      // A bare "send" with no data after it is refused here, before anything is sent.
      if (call.args.empty()) throw std::runtime_error("send needs command data");
      i = end;
    }
    calls.push_back(call);
  }
  return calls;
}

// Base 0 accepts "0x1E" as 30 and reads "010" as octal 8. Trailing text such as "12abc" throws
// invalid_argument, and a number out of range for long throws out_of_range from stol. The cast
// then cuts the value to 32 bits.
int32_t Integer(const std::string& text) {
  size_t used = 0;
  const long value = std::stol(text, &used, 0);
  if (used != text.size()) throw std::invalid_argument("not a number: " + text);
  return static_cast<int32_t>(value);
}

// The words are joined with spaces, decoded from hex into bytes, encoded as a printer frame, and
// turned back into hex text for SendData. Input that decodes to nothing throws.
std::string CommandFrame(const std::vector<std::string>& args) {
  std::string joined;
  for (const auto& arg : args) joined += arg + " ";
  const std::string data = fiscal::protocol::HexToStr(joined);
  if (data.empty()) throw std::runtime_error("send needs command data in hexadecimal");
  return fiscal::protocol::StrToHexText(fiscal::protocol::TPrinterFrame::Encode(data));
}

// Runs one call; returns its value as text and whether it succeeded.
std::pair<std::string, bool> Run(TTovikClient& tovik, const TCall& call, int answerTimeoutMs) {
  // The seconds are clamped, so "wait -5" sleeps 0 and "wait 7200" sleeps 3600. The value printed
  // is the time actually slept.
  if (call.wait) {
    const int seconds = std::clamp(Integer(call.args[0]), 0, kMaxWaitSeconds);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return {std::to_string(seconds), true};
  }
  if (!call.member) {
    // A send uses --answer-timeout as its time-out and succeeds only when the returned code is 0.
    int32_t code = 0;
    const std::string answer = tovik.SendData(answerTimeoutMs, CommandFrame(call.args), code);
    return {answer, code == 0};
  }
  const auto& a = call.args;
  // Members that return a code print it as the value, and only 0 counts as success.
  const auto result = [](int32_t code) { return std::make_pair(std::to_string(code), code == 0); };
  // Arguments are taken by position, in the order the member's inputs are given on the command
  // line. A dispid not listed here throws, and main reports that as a failed call.
  switch (call.member->dispid) {
    case 1:
      return result(tovik.OpenPort(Integer(a[0]), Integer(a[1]), Integer(a[2])));
    case 2:
      return result(tovik.ClosePort());
    case 5: {
      int32_t code = 0;
      // Unlike send, the data is passed on exactly as given, with no framing, and the time-out
      // comes from the first argument.
      const std::string answer = tovik.SendData(Integer(a[0]), a[1], code);
      return {answer, code == 0};
    }
    case 7:
      return {tovik.FileVersion(), true};
    case 8:
      return {tovik.ResultDescription(), true};
    case 13:
      return result(tovik.OpenCheck(Integer(a[0]), Integer(a[1])));
    case 14:
      return result(tovik.CloseCheck(Integer(a[0])));
    case 15:
      return result(tovik.Connect(Integer(a[0]), a[1], a[2]));
    case 21:
      return {tovik.GetComputerName(), true};
    case 3:
      return {std::to_string(tovik.ResultCode()), true};
    case 4:
      return result(tovik.LockPort(Integer(a[0])));
    case 6:
      return result(tovik.UnlockPort());
    case 9:
      return result(tovik.AdminUnlockPort(Integer(a[0])));
    case 10:
      return result(tovik.AdminUnlockPorts());
  }
  throw std::runtime_error("unknown member");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs members of one FR server object (tovik) in order over one connection."};
  std::string socketPath;
  std::string host;
  // --port is used only together with --host.
  int port = 211;
  int answerTimeoutMs = 10000;
  std::vector<std::string> words;
  auto* socketOption = app.add_option("--socket", socketPath, "the server's local socket");
  auto* hostOption = app.add_option("--host", host, "the server's host (TCP)");
  app.add_option("--port", port, "the server's TCP port")->capture_default_str();
  // --host is preferred when both could apply; only a socket path, or the default path, is used
  // without it.
  socketOption->excludes(hostOption);
  app.add_option("--answer-timeout", answerTimeoutMs, "command time-out of send, in milliseconds")
      ->capture_default_str();
  app.add_option("calls", words,
                 "members with their arguments, e.g. Connect 1234 app.exe WS01 OpenPort 1 "
                 "115200 50 LockPort 1; send DATA... sends command data (hexadecimal, code "
                 "first) as a frame; wait SECONDS keeps the object silent for a while")
      ->required();
  app.footer(
      "Each call prints one line: member, value, ResultCode and ResultDescription, separated\n"
      "by tabs. The exit status is 1 when a call failed. Without --socket or --host the\n"
      "default local socket is used. Example:\n"
      "  tovik-cli --host 127.0.0.1 --port 2110 OpenPort 1 115200 50 send 10 1E000000");
  CLI11_PARSE(app, argc, argv);

  std::vector<TCall> calls;
  try {
    // Parsed before connecting, so a bad call list exits with status 2 without ever reaching the
    // server.
    calls = ParseCalls(words);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tovik-cli: %s\n", error.what());
    return 2;
  }
  try {
    std::unique_ptr<TTovikClient> tovik;
    if (!host.empty()) {
      tovik = std::make_unique<TTovikClient>(host, port);
    } else {
      tovik = std::make_unique<TTovikClient>(
          fiscal::remote::TLocalSocket{socketPath.empty() ? fiscal::remote::DefaultTovikSocketPath()
                                                          : std::filesystem::path(socketPath)});
    }
    int status = 0;
    for (const auto& call : calls) {
      // The name in the first column; a send without a member prints as SendData.
      const std::string name = call.wait     ? std::string(kWaitWord)
                               : call.member ? std::string(call.member->name)
                                             : std::string("SendData");
      // Each call has its own try, so a failing call prints a "failed" line, sets the status to 1,
      // and the later calls still run.
      try {
        const auto [value, ok] = Run(*tovik, call, answerTimeoutMs);
        // ResultCode and ResultDescription are read after every call, including wait and send.
        std::printf("%s\t%s\t%d\t%s\n", name.c_str(), value.c_str(), tovik->ResultCode(),
                    tovik->ResultDescription().c_str());
        if (!ok) status = 1;
      } catch (const std::exception& error) {
        std::printf("%s\tfailed\t\t%s\n", name.c_str(), error.what());
        status = 1;
      }
      // Flushed after each call, so every line shows up as soon as its call ends, even during a
      // long wait when the output goes to a pipe.
      std::fflush(stdout);
    }
    return status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tovik-cli: %s\n", error.what());
    return 1;
  }
}
