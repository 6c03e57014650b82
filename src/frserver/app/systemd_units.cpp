/*
 * Installs and removes the server's per-user systemd units by writing their files and running
 * systemctl --user in a child process. RegisterServer writes the socket and service units, then
 * reloads the manager and enables and starts the socket. UnregisterServer disables the socket
 * first, removes the files, then reloads, and it ignores systemctl failures.
 */
#include "frserver/app/systemd_units.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace frserver::app {

namespace {

constexpr const char* kSocketUnit = "tovik.socket";
constexpr const char* kServiceUnit = "tovik.service";

// Runs systemctl --user with the arguments; raises when it cannot run or fails.
void Systemctl(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"systemctl", "--user"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which must stay alive until execvp.
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("Cannot start systemctl");
  if (pid == 0) {
    execvp("systemctl", argv.data());
    // Reached only when execvp fails. _exit leaves the parent's buffers and exit handlers alone,
    // and status 127 makes the parent report the command as failed.
    _exit(127);
  }
  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const auto& arg : all) line += (line.empty() ? "" : " ") + arg;
    throw std::runtime_error(line + " failed");
  }
}

// A path as one word of a unit's command line.
std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  // The stream state after writing also shows a file that could not be opened.
  if (!out) throw std::runtime_error("Cannot write " + path.string());
}

}  // namespace

TUnitPlace DefaultUnitPlace() {
  TUnitPlace place;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // For example, with XDG_CONFIG_HOME unset and HOME=/home/u, the units go to
  // /home/u/.config/systemd/user. With neither set, they go to .config/systemd/user under the
  // current directory.
  const std::filesystem::path base = config && *config ? std::filesystem::path(config)
                                     : home && *home   ? std::filesystem::path(home) / ".config"
                                                       : std::filesystem::path(".config");
  place.directory = base / "systemd" / "user";
  place.program = std::filesystem::read_symlink("/proc/self/exe");
  return place;
}

void RegisterServer(const TUnitPlace& place) {
  std::filesystem::create_directories(place.directory);
  // %t is systemd's runtime directory, so the default matches the client's
  // $XDG_RUNTIME_DIR/orvek/tovik.sock.
  const std::string listen =
      place.socketPath.empty() ? std::string("%t/orvek/tovik.sock") : place.socketPath.string();
  WriteFile(place.directory / kSocketUnit,
            "[Unit]\n"
            "Description=Orvek: Сервер ФР (local socket)\n"
            "\n"
            "[Socket]\n"
            "ListenStream=" +
                listen +
                "\n"
                "SocketMode=0600\n"
                "DirectoryMode=0700\n"
                "\n"
                "[Install]\n"
                "WantedBy=sockets.target\n");
  std::string command = Quoted(place.program) + " -embedding";
  if (!place.configPath.empty()) command += " --config " + Quoted(place.configPath);
  if (!place.logDir.empty()) command += " --log-dir " + Quoted(place.logDir);
  WriteFile(place.directory / kServiceUnit,
            "[Unit]\n"
            "Description=Orvek: Сервер ФР\n"
            "Requires=tovik.socket\n"
            "\n"
            "[Service]\n"
            "ExecStart=" +
                command + "\n");
  // The manager must reread the unit files before the socket can be enabled and started.
  Systemctl({"daemon-reload"});
  Systemctl({"enable", "--now", kSocketUnit});
}

void UnregisterServer(const TUnitPlace& place) {
  try {
    Systemctl({"disable", "--now", kSocketUnit});
  } catch (const std::exception&) {
    // Not enabled, or no user manager: the files go all the same.
  }
  std::filesystem::remove(place.directory / kSocketUnit);
  std::filesystem::remove(place.directory / kServiceUnit);
  try {
    Systemctl({"daemon-reload"});
  } catch (const std::exception&) {
  }
}

}  // namespace frserver::app
