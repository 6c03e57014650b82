// lumora-cli: talks to a Lumora print server for people and scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>

#include "common/win1251.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/protocol/result_text.h"
#include "fiscal/remote/print_server_client.h"

namespace {

using fiscal::remote::TPrintServerClient;
using fiscal::remote::TReply;

// The words that start a command. Every later word on the command line counts as an argument of
// the command before it, up to the next word from this set.
const std::set<std::string> kCommandWords = {"ports", "version", "name", "open", "close",
                                             "lock",  "unlock",  "send", "raw"};

// Joins words[first, last) with single spaces, and an empty range gives an empty string. For
// example {"11", "1E000000"} over 0..2 gives "11 1E000000".
std::string Join(const std::vector<std::string>& words, size_t first, size_t last) {
  std::string text;
  for (size_t i = first; i < last; ++i) text += (i > first ? " " : "") + words[i];
  return text;
}

// Prints a reply; for an answer frame also the printer's result code and its text.
void PrintReply(const TReply& reply, bool answerFrame) {
  std::printf("  reply   %d\n", reply.code);
  // Plain requests and failed replies only echo the server's text lines. Only a successful send
  // reply is read as frame bytes.
  if (!answerFrame || !reply.Ok()) {
    for (const auto& line : reply.lines) std::printf("          %s\n", line.c_str());
    return;
  }
  // The reply text is hexadecimal, and it is turned back into bytes before it is shown byte by
  // byte.
  const std::string frame = fiscal::protocol::HexToStr(reply.Text());
  if (frame.empty()) {
    std::printf("  (no command ran)\n");
    return;
  }
  std::printf("  frame   %s\n", fiscal::protocol::StrToHex(frame).c_str());
  // The fourth byte is printed as the result code, so the frame needs at least four bytes.
  if (frame.size() >= 4) {
    const int code = static_cast<unsigned char>(frame[3]);
    std::printf("  result  %d (%02Xh) %s\n", code, code,
                fiscal::protocol::GetResultText(code).c_str());
  }
  // The data is the bytes from index 4 up to, but not including, the last byte. A six-byte frame
  // gives substr(4, 1), which is one byte, and a five-byte frame prints no data line.
  if (frame.size() > 5) {
    std::printf("  data    %s\n",
                fiscal::protocol::StrToHex(frame.substr(4, frame.size() - 5)).c_str());
  }
}

// The request line of one command word and its arguments; empty when the arguments are wrong.
std::string RequestLine(const std::string& word, const std::vector<std::string>& args,
                        int answerTimeoutMs, bool& answerFrame) {
  // This is cleared first, so every return except a finished send reports a plain reply.
  answerFrame = false;
  if (word == "ports") return "GETPORTNAMES";
  if (word == "version") return "GETVERSION";
  if (word == "name") return "GETCOMPUTERNAME";
  if (word == "close") return "CLOSEPORT";
  if (word == "open") {
    // One to three arguments are allowed. A missing baud rate or timeout is filled in, e.g. "open
    // 1" becomes "OPENPORT 1 115200 100".
    if (args.empty() || args.size() > 3) return {};
    const std::string baud = args.size() > 1 ? args[1] : "115200";
    const std::string timeout = args.size() > 2 ? args[2] : "100";
    return "OPENPORT " + args[0] + " " + baud + " " + timeout;
  }
  if (word == "lock" || word == "unlock") {
    if (args.size() != 1) return {};
    return (word == "lock" ? "LOCKPORT " : "UNLOCKPORT ") + args[0];
  }
  // raw with no arguments joins to an empty line, which main reports as wrong arguments.
  if (word == "raw") return Join(args, 0, args.size());
  if (word == "send") {
    // A lone "," starts the next command of the same request.
    std::string records;
    // The bound is <= so the segment after the last "," is still read. When end reaches
    // args.size(), first becomes size + 1 and the loop stops. For example {"11", ",", "12"} gives
    // two records.
    for (size_t first = 0; first <= args.size();) {
      const size_t end =
          std::find(args.begin() + static_cast<long>(first), args.end(), ",") - args.begin();
      const std::string data = fiscal::protocol::HexToStr(Join(args, first, end));
      // An empty segment rejects the whole send. This covers no arguments, and a leading, doubled
      // or trailing ",".
      if (data.empty()) return {};
      // Each segment becomes one record that carries the answer timeout and the framed data. All
      // records are joined into a single COMMAND line.
      records += fiscal::remote::CommandRecord(answerTimeoutMs,
                                               fiscal::protocol::TPrinterFrame::Encode(data));
      first = end + 1;
    }
    answerFrame = true;
    return "COMMAND " + records;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Talks to a Lumora print server."};
  std::string host = "127.0.0.1";
  int port = 211;
  int answerTimeoutMs = 10000;
  std::vector<std::string> words;
  app.add_option("--host", host, "print server host")->capture_default_str();
  app.add_option("--port", port, "print server TCP port")->capture_default_str();
  app.add_option("--answer-timeout", answerTimeoutMs,
                 "milliseconds the printer has to answer a sent command")
      ->capture_default_str();
  app.add_option("commands", words,
                 "one or more of: ports | version | name | open N [BAUD] [TIMEOUT] | close | "
                 "lock N | unlock N | send DATA... (hexadecimal command data, code first, "
                 "e.g. send 11 1E000000; a lone , starts the next command of the same "
                 "request) | raw LINE...")
      ->required();
  app.footer(
      "Several commands run in order over one connection, e.g.\n"
      "  lumora-cli --port 2111 open 1 115200 100 send 11 1E000000 close");
  // Returns from main on a parse error or after --help.
  CLI11_PARSE(app, argc, argv);

  // Every command is checked before the first one is sent.
  struct TRequest {
    std::string line;
    bool answerFrame = false;
  };
  std::vector<TRequest> requests;
  for (size_t i = 0; i < words.size();) {
    const std::string& word = words[i];
    // Only the first word can fail here. Every later i is a position where the inner loop stopped,
    // so it holds a command word or is past the end.
    if (!kCommandWords.contains(word)) {
      std::fprintf(stderr, "lumora-cli: unknown command '%s'\n", word.c_str());
      return 2;
    }
    size_t end = i + 1;
    while (end < words.size() && !kCommandWords.contains(words[end])) ++end;
    const std::vector<std::string> args(words.begin() + static_cast<long>(i) + 1,
                                        words.begin() + static_cast<long>(end));
    TRequest request;
    request.line = RequestLine(word, args, answerTimeoutMs, request.answerFrame);
    if (request.line.empty()) {
      std::fprintf(stderr, "lumora-cli: wrong arguments for '%s' (see --help)\n", word.c_str());
      return 2;
    }
    requests.push_back(request);
    i = end;
  }

  try {
    // The connection is opened only after every line has been built, so a usage error sends
    // nothing. One connection carries all requests in order.
    TPrintServerClient client(host, port);
    int status = 0;
    for (const auto& request : requests) {
      std::printf("> %s\n", request.line.c_str());
      const TReply reply = client.Request(request.line);
      PrintReply(reply, request.answerFrame);
      // A failed reply does not stop the remaining requests; it only makes the exit status 1.
      if (!reply.Ok()) status = 1;
    }
    return status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lumora-cli: %s\n", error.what());
    return 1;
  }
}
