// lumora: shares the fiscal printers on this machine's serial ports with cash-desk programs on
// the network. Runs as a daemon until SIGINT or SIGTERM.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "common/ini_file.h"
#include "common/log_file.h"
#include "common/version.h"
#include "printserver/net/server.h"

namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// Waits for a stop signal, checking idle sessions once a second meanwhile.
int RunUntilStopSignal(printserver::net::TServer& server) {
  const sigset_t stopSignals = StopSignals();
  const timespec oneSecond{1, 0};
  for (;;) {
    const int signal = sigtimedwait(&stopSignals, nullptr, &oneSecond);
    if (signal == SIGINT || signal == SIGTERM) return signal;
    server.CheckSessionTimeouts();
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Lumora print server: shares the fiscal printers on the serial ports over TCP."};
  std::string configPath;
  std::string logDir;
  bool headless = false;
  app.add_option("--config", configPath,
                 "settings file (default $XDG_CONFIG_HOME/orvek/lumora.ini)");
  app.add_option("--log-dir", logDir,
                 "directory of the daily log files (default Logs beside the program)");
  app.add_flag("--headless", headless, "run without a window, until SIGINT or SIGTERM");
  app.set_version_flag("--version", common::VersionString());
  CLI11_PARSE(app, argc, argv);

  // The stop signals are taken by sigtimedwait only; every thread started later inherits this.
  const sigset_t stopSignals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto& log = common::Log();
  if (!logDir.empty()) log.SetDirectory(logDir);

  int status = 0;
  {
    printserver::net::TServer server(configPath.empty() ? common::DefaultConfigPath("lumora")
                                                        : std::filesystem::path(configPath));
    std::string failure;
    try {
      server.Start();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    const auto& params = server.Params();
    for (const auto& problem : params.LoadErrors()) {
      std::fprintf(stderr, "lumora: settings: %s\n", problem.c_str());
    }
    if (failure.empty()) {
      std::printf("lumora %s: listening on TCP port %d, settings %s\n",
                  common::VersionString().c_str(), server.Port(), params.ConfigPath().c_str());
      if (log.Enabled()) std::printf("lumora: log in %s\n", log.Directory().c_str());
      std::fflush(stdout);
      RunUntilStopSignal(server);
    } else {
      std::fprintf(stderr, "lumora: %s\n", failure.c_str());
      status = 1;
    }
    server.Stop();
  }
  log.Close();
  return status;
}
