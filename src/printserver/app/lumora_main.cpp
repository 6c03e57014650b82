// lumora: shares the fiscal printers on this machine's serial ports with cash-desk programs on
// the network. Runs as a daemon until SIGINT or SIGTERM.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "common/log_file.h"
#include "common/version.h"
#include "printserver/net/server.h"
#include "printserver/net/server_params.h"

namespace {

// Blocks the stop signals in every thread and returns the one that arrives, checking idle
// sessions once a second meanwhile.
int RunUntilStopSignal(printserver::net::TServer& server) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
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
  app.add_option("--log-dir", logDir, "directory of the daily log files (default Logs beside the program)");
  app.add_flag("--headless", headless, "run without a window, until SIGINT or SIGTERM");
  app.set_version_flag("--version", common::VersionString());
  CLI11_PARSE(app, argc, argv);

  // The stop signals are taken by sigtimedwait only; every thread started later inherits this.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto& log = common::Log();
  if (!logDir.empty()) log.SetDirectory(logDir);
  auto& params = printserver::net::TServerParams::Instance();
  if (!configPath.empty()) params.SetConfigPath(configPath);

  int status = 0;
  {
    printserver::net::TServer server;
    try {
      server.Start();
      std::printf("lumora %s: listening on TCP port %d, settings %s\n",
                  common::VersionString().c_str(), server.Port(), params.ConfigPath().c_str());
      if (log.Enabled()) std::printf("lumora: log in %s\n", log.Directory().c_str());
      std::fflush(stdout);
      RunUntilStopSignal(server);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "lumora: %s\n", error.what());
      status = 1;
    }
    server.Stop();
  }
  params.Save();
  log.Close();
  return status;
}
