// Status requests through tovik (remote calls over TCP, SendData, its own exchange on frsim)
// against the same exchange made directly on the pseudo-terminal and through lumora, in one run,
// with 1 and with 8 clients on ports of their own. Both servers run as the real programs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "emulator/frsim.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/remote/print_server_client.h"
#include "fiscal/remote/tovik_client.h"

namespace {

using TClock = std::chrono::steady_clock;

// Each client makes this many calls per path, so with 8 clients a row holds 16000 samples and its
// p99 is sample 15840.
constexpr int kRequestsPerClient = 2000;
constexpr int kFirstPort = 20;
// Sets both the number of emulators created and the client count of the larger round, one emulator
// per client.
constexpr int kMaxClients = 8;
const std::string kStatusData("\x10\x1E\x00\x00\x00", 5);  // short status, password 30

struct TResult {
  double commandsPerSecond = 0;
  double meanLatencyUs = 0;
  double p99LatencyUs = 0;
};

// Runs `clients` threads, each making kRequestsPerClient calls of request(client).
template <typename TRequest>
TResult Measure(int clients, TRequest request) {
  // One vector per client, sized before the threads start, so no thread writes to another's
  // storage and no element moves.
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  const auto start = TClock::now();
  {
    // The jthreads join when this vector leaves the block, so the elapsed time below includes the
    // slowest client.
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c) {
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
  // Throughput divides all calls by the wall time of the run, so concurrent calls are not charged
  // twice.
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  TResult result;
  result.commandsPerSecond = static_cast<double>(all.size()) / seconds;
  result.meanLatencyUs =
      std::accumulate(all.begin(), all.end(), 0.0) / static_cast<double>(all.size());
  // Sorted sample at size*99/100: index 1980 of 2000 for one client.
  result.p99LatencyUs = all[all.size() * 99 / 100];
  return result;
}

// A server program running beside the benchmark; the TCP port it reports on its output.
class TServerProgram {
 public:
  // Forks and runs args[0] with stdout sent into a pipe, then reads that output until the line
  // with portMarker is complete, for at most 10 seconds, and parses the number after the marker as
  // the TCP port.
  TServerProgram(std::vector<std::string> args, const std::string& portMarker) {
    int out[2];
    // O_CLOEXEC closes both pipe ends in the child at exec; only the stdout made by dup2 is
    // inherited by the program.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      std::vector<char*> argv;
      // args is taken by copy and lives until execv replaces the child, so data() gives the
      // writable char* execv expects.
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv fails; _exit leaves without running the parent's exit handlers or
      // flushing copied stdio buffers.
      _exit(127);
    }
    // With its write end closed in the parent, read returns 0 once the child closes stdout, ending
    // the loop instead of blocking.
    close(out[1]);
    std::string text;
    const auto deadline = TClock::now() + std::chrono::seconds(10);
    // Until the marker appears, find('\n', npos) is npos, so reading continues. After that it
    // waits for the newline following the marker, so a number sent in two pieces, such as "port 4"
    // then "1234\n", arrives whole.
    while (text.find('\n', text.find(portMarker)) == std::string::npos) {
      pollfd p{out[0], POLLIN, 0};
      char chunk[256];
      // Reading also stops after one second with no output, or when the 10-second deadline has
      // passed.
      if (TClock::now() > deadline || poll(&p, 1, 1000) <= 0) break;
      const ssize_t n = read(out[0], chunk, sizeof chunk);
      if (n <= 0) break;
      text.append(chunk, static_cast<size_t>(n));
    }
    // The read end stays open until the destructor, so the server's stdout keeps a reader while it
    // runs.
    out_ = out[0];
    const auto at = text.find(portMarker);
    // The message includes whatever the program printed, to show why no port was found.
    if (at == std::string::npos) throw std::runtime_error("no port from " + args[0] + ": " + text);
    // stoi reads the digits right after the marker and stops at the newline.
    port_ = std::stoi(text.substr(at + portMarker.size()));
  }
  ~TServerProgram() {
    // SIGTERM, then waitpid blocks until the program has exited and is reaped, so servers started
    // one after another never overlap.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    close(out_);
  }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

TResult Direct(int clients, const std::vector<std::unique_ptr<emulator::TFrsim>>& printers) {
  std::vector<std::unique_ptr<fiscal::link::TSerialPort>> ports;
  std::vector<std::unique_ptr<fiscal::link::TLocalConnection>> links;
  for (int c = 0; c < clients; ++c) {
    ports.push_back(std::make_unique<fiscal::link::TSerialPort>(
        kFirstPort + c, printers[static_cast<size_t>(c)]->Path()));
    links.push_back(std::make_unique<fiscal::link::TLocalConnection>(*ports.back()));
    links.back()->Connect(115200, 100);
  }
  const std::string frame = fiscal::protocol::TPrinterFrame::Encode(kStatusData);
  return Measure(clients, [&](int c) {
    std::string answer;
    links[static_cast<size_t>(c)]->Send(1000, frame, answer);
  });
}

// One client object per client; each opens its own port before timing and aborts if OpenPort
// returns non-zero.
TResult ThroughTovik(int clients, int tcpPort) {
  std::vector<std::unique_ptr<fiscal::remote::TTovikClient>> objects;
  for (int c = 0; c < clients; ++c) {
    objects.push_back(std::make_unique<fiscal::remote::TTovikClient>("127.0.0.1", tcpPort));
    if (objects.back()->OpenPort(kFirstPort + c, 115200, 100) != 0) std::abort();
  }
  // SendData takes the frame as hexadecimal text, so the encoded frame is converted once, outside
  // the timed calls.
  const std::string text =
      fiscal::protocol::StrToHexText(fiscal::protocol::TPrinterFrame::Encode(kStatusData));
  return Measure(clients, [&](int c) {
    int32_t code = 0;
    objects[static_cast<size_t>(c)]->SendData(1000, text, code);
    // A non-zero result code on any call aborts the run, so printed rows come only from successful
    // exchanges.
    if (code != 0) std::abort();
  });
}

// The server's own share: a call that never reaches a printer.
TResult ResultCodeThroughTovik(int clients, int tcpPort) {
  // No port is opened, so each ResultCode call measures only the server round trip; its return
  // value is not checked.
  std::vector<std::unique_ptr<fiscal::remote::TTovikClient>> objects;
  for (int c = 0; c < clients; ++c) {
    objects.push_back(std::make_unique<fiscal::remote::TTovikClient>("127.0.0.1", tcpPort));
  }
  return Measure(clients, [&](int c) { objects[static_cast<size_t>(c)]->ResultCode(); });
}

TResult ThroughLumora(int clients, int tcpPort) {
  std::vector<std::unique_ptr<fiscal::remote::TPrintServerClient>> sessions;
  for (int c = 0; c < clients; ++c) {
    sessions.push_back(std::make_unique<fiscal::remote::TPrintServerClient>("127.0.0.1", tcpPort));
    sessions.back()->Request("OPENPORT " + std::to_string(kFirstPort + c) + " 115200 100");
  }
  const std::string line =
      "COMMAND " +
      fiscal::remote::CommandRecord(1000, fiscal::protocol::TPrinterFrame::Encode(kStatusData));
  return Measure(clients, [&](int c) {
    if (!sessions[static_cast<size_t>(c)]->Request(line).Ok()) std::abort();
  });
}

void PrintRow(int clients, const char* path, const TResult& r) {
  std::printf("%-8d %-12s %12.0f %11.1f us %11.1f us\n", clients, path, r.commandsPerSecond,
              r.meanLatencyUs, r.p99LatencyUs);
}

// Each column is r over base, e.g. tovik commands per second divided by direct commands per
// second.
void PrintRatio(int clients, const char* path, const TResult& r, const TResult& base) {
  std::printf("%-8d %-12s %12.2f %14.2f %14.2f\n", clients, path,
              r.commandsPerSecond / base.commandsPerSecond, r.meanLatencyUs / base.meanLatencyUs,
              r.p99LatencyUs / base.p99LatencyUs);
}

}  // namespace

int main() {
  std::vector<std::unique_ptr<emulator::TFrsim>> printers;
  const std::string config = "/tmp/orvek-tovik-bench-" + std::to_string(getpid()) + ".ini";
  {
    // The stream closes at the end of this block, so the settings are written out before either
    // server program reads them.
    std::ofstream file(config);
    // Both server programs read this same file, including the COM lines added below.
    file << "[Params]\nTCPPort=0\nTCPEnabled=1\n[Ports]\n";
    for (int c = 0; c < kMaxClients; ++c) {
      emulator::TFrsimOptions options;
      options.lineTimeMs = 0;
      printers.push_back(std::make_unique<emulator::TFrsim>(options));
      file << "COM" << kFirstPort + c << "=" << printers.back()->Path() << "\n";
    }
  }
  // Passed to tovik only; the process id keeps concurrent runs apart.
  const std::string socket = "/tmp/orvek-tovik-bench-" + std::to_string(getpid()) + ".sock";

  std::printf("%d status requests per client (short status 10h, frsim on a pseudo-terminal)\n\n",
              kRequestsPerClient);
  std::printf("%-8s %-12s %12s %14s %14s\n", "clients", "path", "commands/s", "mean latency",
              "p99 latency");
  for (int clients : {1, kMaxClients}) {
    const TResult direct = Direct(clients, printers);
    TResult tovik;
    TResult resultCode;
    {
      // The marker must match the program's output exactly, trailing space included, or the
      // constructor throws.
      TServerProgram server({TOVIK_PROGRAM, "--config", config, "--socket", socket},
                            "tovik: TCP port ");
      tovik = ThroughTovik(clients, server.Port());
      resultCode = ResultCodeThroughTovik(clients, server.Port());
    }
    TResult lumora;
    {
      TServerProgram server({LUMORA_PROGRAM, "--headless", "--config", config},
                            "listening on TCP port ");
      lumora = ThroughLumora(clients, server.Port());
    }
    PrintRow(clients, "direct", direct);
    PrintRow(clients, "tovik", tovik);
    PrintRow(clients, "lumora", lumora);
    PrintRow(clients, "ResultCode", resultCode);
    PrintRatio(clients, "tovik/direct", tovik, direct);
    // Compares the two servers directly, each running as its own program against the same
    // emulators.
    PrintRatio(clients, "tovik/lumora", tovik, lumora);
    std::printf("\n");
  }
  std::remove(config.c_str());
  return 0;
}
