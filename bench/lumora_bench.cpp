// Status requests through lumora (TCP, sessions, link, frsim on a pseudo-terminal) against the
// same exchange made directly on the pseudo-terminal, in one run, with 1 and with 8 clients on
// ports of their own. Prints latency and commands per second of both and their ratios.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "emulator/frsim.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/remote/print_server_client.h"
#include "printserver/net/server.h"

namespace {

using TClock = std::chrono::steady_clock;

// Each client thread makes this many calls per path, so the 8-client row holds 16000 samples.
constexpr int kRequestsPerClient = 2000;
// Client c uses port kFirstPort + c on every path, and main writes that same number as COM20 to
// COM27 into the settings. This way the direct link and the server's OPENPORT reach the same
// pseudo-terminal of printers[c].
constexpr int kFirstPort = 20;
const std::string kStatusData("\x10\x1E\x00\x00\x00", 5);  // short status, password 30

struct TResult {
  double commandsPerSecond = 0;
  double meanLatencyUs = 0;
  double p99LatencyUs = 0;
};

// Runs `clients` threads, each making kRequestsPerClient calls of request(client).
template <typename TRequest>
TResult Measure(int clients, TRequest request) {
  // One vector per client, sized before any thread starts, so each thread appends only to its own
  // element and no element moves while the threads run.
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  const auto start = TClock::now();
  {
    // The jthreads join when this vector leaves the block, so the elapsed time taken after it
    // covers the slowest client too.
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c) {
      // c is captured by copy because the loop variable changes. Everything else is captured by
      // reference, which holds because every thread joins before Measure returns.
      threads.emplace_back([&, c] {
        auto& mine = latencies[static_cast<size_t>(c)];
        mine.reserve(kRequestsPerClient);
        for (int i = 0; i < kRequestsPerClient; ++i) {
          const auto before = TClock::now();
          request(c);
          mine.push_back(std::chrono::duration<double, std::micro>(TClock::now() - before).count());
        }
      });
    }
  }
  // Throughput is all calls over the wall time of the whole run, so concurrent calls from 8
  // clients are not counted as extra time.
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  TResult result;
  result.commandsPerSecond = static_cast<double>(all.size()) / seconds;
  result.meanLatencyUs =
      std::accumulate(all.begin(), all.end(), 0.0) / static_cast<double>(all.size());
  // The p99 value is the sorted sample at index size*99/100: index 1980 of 2000 for one client,
  // index 15840 of 16000 for eight.
  result.p99LatencyUs = all[all.size() * 99 / 100];
  return result;
}

// The baseline opens its own serial port and link to client c's emulator and sends the frame with
// the same arguments the server is given. The answer is discarded and the result is not checked.
// The ports close when Direct returns, before the server starts.
TResult Direct(int clients, const std::vector<std::unique_ptr<emulator::TFrsim>>& printers) {
  std::vector<std::unique_ptr<fiscal::link::TSerialPort>> ports;
  std::vector<std::unique_ptr<fiscal::link::TLocalConnection>> links;
  for (int c = 0; c < clients; ++c) {
    ports.push_back(std::make_unique<fiscal::link::TSerialPort>(
        kFirstPort + c, printers[static_cast<size_t>(c)]->Path()));
    links.push_back(std::make_unique<fiscal::link::TLocalConnection>(*ports.back()));
    links.back()->Connect(115200, 100);
  }
  // The frame is encoded once, outside the timed calls, so encoding adds nothing to the latencies.
  const std::string frame = fiscal::protocol::TPrinterFrame::Encode(kStatusData);
  return Measure(clients, [&](int c) {
    std::string answer;
    links[static_cast<size_t>(c)]->Send(1000, frame, answer);
  });
}

// The server's own share: a request that never reaches a printer.
TResult VersionThroughLumora(int clients, int tcpPort) {
  // Each client gets its own client object on its own connection, so threads never share one.
  std::vector<std::unique_ptr<fiscal::remote::TPrintServerClient>> sessions;
  for (int c = 0; c < clients; ++c) {
    sessions.push_back(std::make_unique<fiscal::remote::TPrintServerClient>("127.0.0.1", tcpPort));
  }
  return Measure(clients, [&](int c) {
    // Any failed reply aborts the run, so a printed row comes only from requests that all
    // succeeded.
    if (!sessions[static_cast<size_t>(c)]->Request("GETVERSION").Ok()) std::abort();
  });
}

TResult ThroughLumora(int clients, int tcpPort) {
  std::vector<std::unique_ptr<fiscal::remote::TPrintServerClient>> sessions;
  for (int c = 0; c < clients; ++c) {
    sessions.push_back(std::make_unique<fiscal::remote::TPrintServerClient>("127.0.0.1", tcpPort));
    // OPENPORT is sent before timing starts and its reply is not checked; only the COMMAND replies
    // in the loop are checked.
    sessions.back()->Request("OPENPORT " + std::to_string(kFirstPort + c) + " 115200 100");
  }
  // Built once with the same timeout and encoded frame that Direct sends, so both paths put the
  // same request to the printer.
  const std::string line =
      "COMMAND " +
      fiscal::remote::CommandRecord(1000, fiscal::protocol::TPrinterFrame::Encode(kStatusData));
  return Measure(clients, [&](int c) {
    if (!sessions[static_cast<size_t>(c)]->Request(line).Ok()) std::abort();
  });
}

}  // namespace

int main() {
  std::vector<std::unique_ptr<emulator::TFrsim>> printers;
  // TCPPort=0 in the settings; the port actually used is read back from server.Port() rather than
  // fixed here.
  std::string settings = "[Params]\nTCPPort=0\n[Ports]\n";
  // Eight emulators, one per client of the larger run; the 1-client round reuses the first one.
  for (int c = 0; c < 8; ++c) {
    emulator::TFrsimOptions options;
    options.lineTimeMs = 0;
    printers.push_back(std::make_unique<emulator::TFrsim>(options));
    settings += "COM" + std::to_string(kFirstPort + c) + "=" + printers.back()->Path() + "\n";
  }
  // The process id keeps concurrent runs from writing the same settings file; the file is removed
  // at the end.
  const std::string config = "/tmp/orvek-bench-" + std::to_string(getpid()) + ".ini";
  std::FILE* f = std::fopen(config.c_str(), "w");
  std::fputs(settings.c_str(), f);
  std::fclose(f);

  std::printf("%d status requests per client (short status 10h, frsim on a pseudo-terminal)\n\n",
              kRequestsPerClient);
  std::printf("%-8s %-8s %12s %14s %14s\n", "clients", "path", "commands/s", "mean latency",
              "p99 latency");
  for (int clients : {1, 8}) {
    const TResult direct = Direct(clients, printers);
    TResult lumora;
    TResult version;
    {
      // A fresh server for each round lives only in this block, so it is stopped and destroyed
      // before the next round's direct measurement.
      printserver::net::TServer server(config);
      server.Start();
      lumora = ThroughLumora(clients, server.Port());
      version = VersionThroughLumora(clients, server.Port());
      server.Stop();
    }
    std::printf("%-8d %-8s %12.0f %11.1f us %11.1f us\n", clients, "direct",
                direct.commandsPerSecond, direct.meanLatencyUs, direct.p99LatencyUs);
    std::printf("%-8d %-8s %12.0f %11.1f us %11.1f us\n", clients, "lumora",
                lumora.commandsPerSecond, lumora.meanLatencyUs, lumora.p99LatencyUs);
    std::printf("%-8d %-8s %12.0f %11.1f us %11.1f us\n", clients, "version",
                version.commandsPerSecond, version.meanLatencyUs, version.p99LatencyUs);
    // Each ratio is lumora over direct: commands per second below 1 and latencies above 1 both
    // mean the server path is slower.
    std::printf("%-8d %-8s %12.2f %14.2f %14.2f\n\n", clients, "ratio",
                lumora.commandsPerSecond / direct.commandsPerSecond,
                lumora.meanLatencyUs / direct.meanLatencyUs,
                lumora.p99LatencyUs / direct.p99LatencyUs);
  }
  std::remove(config.c_str());
  return 0;
}
