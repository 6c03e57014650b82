// Lumora's own share of a printer command, and what ParallelPorts gives.
//
// 1. One client: short status requests (10h) to frsim on a pseudo-terminal, made directly with
//    the link and through lumora (COMMAND over loopback TCP), and GETVERSION, the server's share
//    without a printer. The paths take turns in short rounds and are compared round by round, so
//    that load from elsewhere on the machine falls on both sides of a comparison.
// 2. Four clients, each on a printer of its own, asking for the status: direct, and through lumora
//    with ParallelPorts=0 and 1.
// 3. Four clients, each printing lines on a printer of its own (frsim with its default line
//    time): lines per second through lumora with ParallelPorts=0 and 1, against one client alone.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/frsim.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/remote/print_server_client.h"
#include "printserver/net/server.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int kRounds = 9;
constexpr int kRequestsPerRound = 500;
constexpr int kClients = 4;
constexpr int kStatusRequestsPerClient = 1000;
constexpr int kPrintRequestsPerClient = 5;
constexpr int kLinesPerRequest = 4;
constexpr int kFirstPort = 20;
constexpr int kAnswerTimeoutMs = 1000;
const std::string kStatusData("\x10\x1E\x00\x00\x00", 5);  // short status, password 30
// Print one line on the receipt (17h): password 30, the receipt station, 40 characters.
const std::string kPrintData =
    std::string("\x17\x1E\x00\x00\x00\x02", 6) + "Benchmark line ........................";

struct TRun {
  std::vector<double> latenciesUs;
  double seconds = 0;
  double CommandsPerSecond() const { return static_cast<double>(latenciesUs.size()) / seconds; }
};

// The value below which the given share of the values lie.
double Quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(static_cast<double>(values.size() - 1) * share)];
}
double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

// Runs `clients` threads, each making `requests` calls of request(client).
template <typename TRequest>
TRun Measure(int clients, int requests, TRequest request) {
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  const auto start = TClock::now();
  {
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        auto& mine = latencies[static_cast<size_t>(c)];
        mine.reserve(static_cast<size_t>(requests));
        for (int i = 0; i < requests; ++i) {
          const auto before = TClock::now();
          request(c);
          mine.push_back(std::chrono::duration<double, std::micro>(TClock::now() - before).count());
        }
      });
    }
  }
  TRun run;
  run.seconds = std::chrono::duration<double>(TClock::now() - start).count();
  for (const auto& l : latencies) run.latenciesUs.insert(run.latenciesUs.end(), l.begin(), l.end());
  return run;
}

// frsims on pseudo-terminals, mapped as COM20, COM21, ... in a settings file of their own.
class TPrinters {
 public:
  TPrinters(int count, int lineTimeMs) {
    emulator::TFrsimOptions options;
    options.lineTimeMs = lineTimeMs;
    for (int c = 0; c < count; ++c)
      printers_.push_back(std::make_unique<emulator::TFrsim>(options));
  }
  ~TPrinters() {
    for (const auto& config : configs_) std::remove(config.c_str());
  }

  const std::string& Path(int c) const { return printers_[static_cast<size_t>(c)]->Path(); }
  // A settings file for a print server on these printers.
  std::string Config(bool parallelPorts) {
    std::string settings =
        "[Params]\nTCPPort=0\nParallelPorts=" + std::string(parallelPorts ? "1" : "0") +
        "\n[Ports]\n";
    for (size_t c = 0; c < printers_.size(); ++c) {
      settings += "COM" + std::to_string(kFirstPort + c) + "=" + printers_[c]->Path() + "\n";
    }
    configs_.push_back("/tmp/orvek-bench-" + std::to_string(getpid()) + "-" +
                       std::to_string(configs_.size()) + ".ini");
    std::FILE* f = std::fopen(configs_.back().c_str(), "w");
    std::fputs(settings.c_str(), f);
    std::fclose(f);
    return configs_.back();
  }

 private:
  std::vector<std::unique_ptr<emulator::TFrsim>> printers_;
  std::vector<std::string> configs_;
};

// The link straight on each printer's pseudo-terminal, as the server makes it.
class TDirectLinks {
 public:
  explicit TDirectLinks(const TPrinters& printers, int count) {
    for (int c = 0; c < count; ++c) {
      ports_.push_back(
          std::make_unique<fiscal::link::TSerialPort>(kFirstPort + c, printers.Path(c)));
      links_.push_back(std::make_unique<fiscal::link::TLocalConnection>(*ports_.back()));
      links_.back()->Connect(115200, 100);
    }
  }
  void Send(int c, const std::string& frame) {
    std::string answer;
    links_[static_cast<size_t>(c)]->Send(kAnswerTimeoutMs, frame, answer);
  }

 private:
  std::vector<std::unique_ptr<fiscal::link::TSerialPort>> ports_;
  std::vector<std::unique_ptr<fiscal::link::TLocalConnection>> links_;
};

// Clients of a print server, client c on COM(firstPort + c).
class TClients {
 public:
  TClients(int tcpPort, int count, int firstPort = kFirstPort) {
    for (int c = 0; c < count; ++c) {
      clients_.push_back(
          std::make_unique<fiscal::remote::TPrintServerClient>("127.0.0.1", tcpPort));
      Check(Request(c, "OPENPORT " + std::to_string(firstPort + c) + " 115200 100"));
    }
  }
  fiscal::remote::TReply Request(int c, const std::string& line) {
    return clients_[static_cast<size_t>(c)]->Request(line);
  }
  // A request whose reply is not 300, or whose printer answered with an error, ends the run.
  static void Check(const fiscal::remote::TReply& reply) {
    const std::string text = reply.Text();
    if (!reply.Ok() || (text.size() >= 11 && text.compare(9, 2, "00") != 0)) {
      std::fprintf(stderr, "lumora_bench: unexpected reply %d %s\n", reply.code, text.c_str());
      std::exit(1);
    }
  }

 private:
  std::vector<std::unique_ptr<fiscal::remote::TPrintServerClient>> clients_;
};

std::string CommandLine(const std::string& data) {
  return "COMMAND " + fiscal::remote::CommandRecord(kAnswerTimeoutMs,
                                                    fiscal::protocol::TPrinterFrame::Encode(data));
}

void PrintRow(const char* what, const TRun& run) {
  std::printf("%-26s %12.0f %11.1f us %11.1f us %11.1f us %11.1f us\n", what,
              run.CommandsPerSecond(), Quantile(run.latenciesUs, 0.1), Median(run.latenciesUs),
              Quantile(run.latenciesUs, 0.99), Quantile(run.latenciesUs, 1.0));
}
void PrintHeader() {
  std::printf("%-26s %12s %14s %14s %14s %14s\n", "path", "commands/s", "10%", "median", "99%",
              "longest");
}

void OneClient() {
  // Two printers alike: the direct link and the server each open one of their own.
  TPrinters printers(2, 0);
  TDirectLinks direct(printers, 1);
  printserver::net::TServer server(printers.Config(false));
  server.Start();
  TClients lumora(server.Port(), 1, kFirstPort + 1);
  const std::string frame = fiscal::protocol::TPrinterFrame::Encode(kStatusData);
  const std::string line = CommandLine(kStatusData);

  TRun directAll, lumoraAll, versionAll;
  std::vector<double> latencyRatios, timeRatios;
  for (int round = 0; round < kRounds; ++round) {
    const TRun d = Measure(1, kRequestsPerRound, [&](int) { direct.Send(0, frame); });
    const TRun l =
        Measure(1, kRequestsPerRound, [&](int) { TClients::Check(lumora.Request(0, line)); });
    const TRun v = Measure(1, kRequestsPerRound,
                           [&](int) { TClients::Check(lumora.Request(0, "GETVERSION")); });
    latencyRatios.push_back(Median(l.latenciesUs) / Median(d.latenciesUs));
    timeRatios.push_back(l.seconds / d.seconds);
    for (auto [all, run] : {std::pair{&directAll, &d}, {&lumoraAll, &l}, {&versionAll, &v}}) {
      all->latenciesUs.insert(all->latenciesUs.end(), run->latenciesUs.begin(),
                              run->latenciesUs.end());
      all->seconds += run->seconds;
    }
  }
  server.Stop();

  std::printf("1. One client: %d rounds of %d short status requests (10h) on each path\n\n",
              kRounds, kRequestsPerRound);
  PrintHeader();
  PrintRow("direct", directAll);
  PrintRow("lumora", lumoraAll);
  PrintRow("lumora GETVERSION", versionAll);
  const auto range = [](std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    std::printf("%.2f (rounds from %.2f to %.2f)", ratios[ratios.size() / 2], ratios.front(),
                ratios.back());
  };
  std::printf("\nlumora / direct, the median of the rounds:\n  median latency  ");
  range(latencyRatios);
  std::printf("\n  time of a round ");
  range(timeRatios);
  std::printf("\n\n");
}

void StatusFromSeveralClients() {
  TPrinters printers(kClients, 0);
  const std::string frame = fiscal::protocol::TPrinterFrame::Encode(kStatusData);
  const std::string line = CommandLine(kStatusData);
  std::printf("2. %d clients, each on a printer of its own: %d short status requests each\n\n",
              kClients, kStatusRequestsPerClient);
  PrintHeader();
  {
    TDirectLinks direct(printers, kClients);
    PrintRow("direct",
             Measure(kClients, kStatusRequestsPerClient, [&](int c) { direct.Send(c, frame); }));
  }
  for (bool parallel : {false, true}) {
    printserver::net::TServer server(printers.Config(parallel));
    server.Start();
    TClients lumora(server.Port(), kClients);
    PrintRow(parallel ? "lumora ParallelPorts=1" : "lumora ParallelPorts=0",
             Measure(kClients, kStatusRequestsPerClient,
                     [&](int c) { TClients::Check(lumora.Request(c, line)); }));
    server.Stop();
  }
  std::printf("\n");
}

void PrintingClients() {
  TPrinters printers(kClients, emulator::TFrsimOptions{}.lineTimeMs);
  std::string line = "COMMAND ";
  for (int i = 0; i < kLinesPerRequest; ++i) {
    line += fiscal::remote::CommandRecord(kAnswerTimeoutMs,
                                          fiscal::protocol::TPrinterFrame::Encode(kPrintData));
  }
  std::printf(
      "3. Printing: each client prints %d requests of %d lines (17h, one a record) on a printer\n"
      "   of its own (frsim, %d ms a line); a line that comes while the last one prints is\n"
      "   refused (50h) and sent again after the wait for printing\n\n",
      kPrintRequestsPerClient, kLinesPerRequest, emulator::TFrsimOptions{}.lineTimeMs);
  std::printf("%-26s %12s %14s %10s\n", "", "lines/s", "median", "vs alone");
  double alone = 0;
  for (const auto& [clients, parallel] :
       {std::pair{1, false}, {kClients, false}, {kClients, true}}) {
    printserver::net::TServer server(printers.Config(parallel));
    server.Start();
    TClients lumora(server.Port(), clients);
    const TRun run = Measure(clients, kPrintRequestsPerClient,
                             [&](int c) { TClients::Check(lumora.Request(c, line)); });
    server.Stop();
    const double linesPerSecond = run.CommandsPerSecond() * kLinesPerRequest;
    if (clients == 1) alone = linesPerSecond;
    const std::string what =
        clients == 1 ? "1 client alone"
                     : std::to_string(clients) + " clients ParallelPorts=" + (parallel ? "1" : "0");
    std::printf("%-26s %12.1f %9.0f ms %10.2f\n", what.c_str(), linesPerSecond,
                Median(run.latenciesUs) / 1000, linesPerSecond / alone);
  }
}

}  // namespace

int main() {
  OneClient();
  StatusFromSeveralClients();
  PrintingClients();
  return 0;
}
