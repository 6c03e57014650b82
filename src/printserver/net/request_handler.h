#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "printserver/net/session.h"
#include "printserver/net/tcp_listener.h"

namespace platform {
class TPortMap;
}

namespace printserver::net {

class TSessions;
class TPorts;

// Turns the request lines of one server's connections into replies, with that server's sessions
// and port table.
class TRequestHandler {
 public:
  // Session commands still waiting for the session lock when stop is requested do not run.
  TRequestHandler(TSessions& sessions, TPorts& ports, const platform::TPortMap& portMap,
                  std::stop_token stop);

  // One request line (Windows-1251 bytes) of a connection: its reply, or the end of the
  // connection when the line names no command.
  TLineResult Handle(TConnectionId connection, const std::string& line);

 private:
  using TParams = std::vector<std::string>;

  // The commands of the protocol; each returns its reply text.
  std::string OpenPort(TConnectionId connection, const TParams& params);
  std::string ClosePort(TConnectionId connection, const TParams& params);
  std::string Command(TConnectionId connection, const TParams& params);
  std::string OpenSession(TConnectionId connection, const TParams& params);
  std::string GetPortNames(TConnectionId connection, const TParams& params);
  std::string GetComputerName(TConnectionId connection, const TParams& params);
  std::string AdminUnlockPort(TConnectionId connection, const TParams& params);
  std::string AdminUnlockAll(TConnectionId connection, const TParams& params);
  std::string GetVersion(TConnectionId connection, const TParams& params);
  std::string LockPort(TConnectionId connection, const TParams& params);
  std::string UnlockPort(TConnectionId connection, const TParams& params);

  struct TCommand {
    const char* word;
    bool needsBlank;   // matches only as the word alone or the word and a blank
    bool sessionLock;  // runs under the session lock
    std::string (TRequestHandler::*action)(TConnectionId, const TParams&);
  };
  static const std::vector<TCommand>& Commands();
  // The command a line names and where its parameters begin, or nullptr.
  static const TCommand* Match(const std::string& line, size_t& paramsStart);

  TSessions& sessions_;
  TPorts& ports_;
  const platform::TPortMap& portMap_;
  std::stop_token stop_;
};

}  // namespace printserver::net
