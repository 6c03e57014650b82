// tovik: the FR server. Client applications each get an object of their own and share the
// fiscal printers on the COM ports through it, over a local socket and, when switched on, TCP.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/ini_file.h"
#include "common/log_file.h"
#include "common/version.h"
#include "fiscal/remote/tovik_client.h"
#include "frserver/app/start_options.h"
#include "frserver/app/systemd_units.h"
#include "frserver/transport/tovik_server.h"

namespace {

using frserver::app::EStartMode;

constexpr int kFirstSystemdSocket = 3;  // SD_LISTEN_FDS_START
// The serve loop wakes at least this often, every 0.2 s, to see whether the last object has gone.
constexpr long kSignalWaitNs = 200 * 1000 * 1000;

sigset_t ServerSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

// The listening socket systemd handed over, or -1 when it handed none to this process.
int SystemdSocket() {
  const char* pid = getenv("LISTEN_PID");
  const char* fds = getenv("LISTEN_FDS");
  // LISTEN_PID must name this process, so variables inherited from some other process are ignored.
  // Only the first handed-over socket is used.
  if (!pid || !fds || std::atol(pid) != getpid() || std::atoi(fds) < 1) return -1;
  // These are cleared so that any process started from here does not take the socket as its own.
  unsetenv("LISTEN_PID");
  unsetenv("LISTEN_FDS");
  unsetenv("LISTEN_FDNAMES");
  return kFirstSystemdSocket;
}

// A port of 0 or less means TCP is off. stdout is flushed so the lines show at once when it is a
// pipe or a journal.
void PrintTransports(frserver::transport::TTovikServer& server) {
  const int port = server.TcpPort();
  if (port > 0) {
    std::printf("tovik: TCP port %d\n", port);
  } else {
    std::printf("tovik: TCP off\n");
  }
  std::fflush(stdout);
}

void PrintProblems(const frserver::transport::TTovikServer& server) {
  for (const auto& problem : server.SettingsProblems()) {
    std::fprintf(stderr, "tovik: settings: %s\n", problem.c_str());
  }
}

// Serves until a stop signal, or in embedding mode until the last object has gone.
void Serve(frserver::transport::TTovikServer& server, std::atomic<bool>& lastObjectGone) {
  const sigset_t signals = ServerSignals();
  const timespec wait{0, kSignalWaitNs};
  for (;;) {
    // sigtimedwait returns -1 when the wait times out, and the loop then still checks for the last
    // object.
    const int signal = sigtimedwait(&signals, nullptr, &wait);
    if (signal == SIGINT || signal == SIGTERM) return;
    // A client may have made a new object since the count reached zero: it keeps the server.
    if (lastObjectGone.exchange(false) && server.Objects().Count() == 0) return;
    // Only SIGHUP gets past this point as a signal. A reload error is reported and serving goes
    // on.
    if (signal != SIGHUP) continue;
    try {
      server.Reload();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "tovik: %s\n", error.what());
    }
    PrintProblems(server);
    PrintTransports(server);
  }
}

int Run(const frserver::app::TStartOptions& options) {
  const auto socketPath =
      options.socketPath.empty() ? fiscal::remote::DefaultTovikSocketPath() : options.socketPath;
  if (options.mode == EStartMode::kRegister || options.mode == EStartMode::kUnregister) {
    auto place = frserver::app::DefaultUnitPlace();
    // The socket path goes into the unit only when one was given. It is made absolute because the
    // service's working directory differs from this one. An empty path lets the unit use its
    // default.
    place.socketPath = options.socketPath.empty() ? "" : std::filesystem::absolute(socketPath);
    if (!options.configPath.empty())
      place.configPath = std::filesystem::absolute(options.configPath);
    if (!options.logDir.empty()) place.logDir = std::filesystem::absolute(options.logDir);
    if (options.mode == EStartMode::kRegister) {
      frserver::app::RegisterServer(place);
      std::printf("tovik: units installed in %s; tovik.socket enabled\n", place.directory.c_str());
    } else {
      frserver::app::UnregisterServer(place);
      std::printf("tovik: units removed from %s\n", place.directory.c_str());
    }
    return 0;
  }

  // Every thread started from here on leaves these signals to sigtimedwait.
  const sigset_t signals = ServerSignals();
  // Without this block, SIGINT or SIGTERM would take its default action and end the process
  // without Serve returning.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  frserver::transport::TTovikServerOptions serverOptions;
  serverOptions.configPath =
      options.configPath.empty() ? common::DefaultConfigPath("tovik") : options.configPath;
  serverOptions.socketPath = socketPath;
  // Only embedding mode looks for a socket from systemd.
  serverOptions.localListenSocket = options.mode == EStartMode::kEmbedding ? SystemdSocket() : -1;
  frserver::transport::TTovikServer server(common::SystemClock(), serverOptions);
  std::atomic<bool> lastObjectGone{false};
  if (options.mode == EStartMode::kEmbedding) {
    // The callback only sets the flag. Serve checks it on its next wake and stops only if the
    // count is still zero.
    server.Objects().SetOnZero([&lastObjectGone] { lastObjectGone = true; });
  }
  server.Start();
  PrintProblems(server);
  std::printf("tovik %s: local socket %s, settings %s\n", common::VersionString().c_str(),
              serverOptions.localListenSocket >= 0 ? "from systemd" : socketPath.c_str(),
              serverOptions.configPath.c_str());
  PrintTransports(server);
  Serve(server, lastObjectGone);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  frserver::app::TStartOptions options;
  try {
    options = frserver::app::ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const frserver::app::EUsageError& error) {
    std::fprintf(stderr, "tovik: %s\n\n%s", error.what(), frserver::app::kUsage);
    // A usage error exits with status 2 after the message and the usage text.
    return 2;
  }
  // Help wins over version when both are given, and neither one starts the server.
  if (options.help) {
    std::fputs(frserver::app::kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("tovik %s\n", common::VersionString().c_str());
    return 0;
  }
  // Only a given directory switches the log on. It is set before Run and closed after it,
  // whichever way Run ends.
  if (!options.logDir.empty()) {
    common::Log().SetDirectory(options.logDir);
    common::Log().SetEnabled(true);
  }
  // The status stays 1 when Run raises, and the error goes to standard error.
  int status = 1;
  try {
    status = Run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tovik: %s\n", error.what());
  }
  common::Log().Close();
  return status;
}
