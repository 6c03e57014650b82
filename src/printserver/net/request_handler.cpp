#include "printserver/net/request_handler.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/driver_error.h"
#include "common/log_file.h"
#include "common/version.h"
#include "common/win1251.h"
#include "fiscal/link/device_ports.h"
#include "fiscal/link/printer_connection.h"
#include "fiscal/protocol/byte_utils.h"
#include "platform/port_map.h"
#include "printserver/net/port_table.h"
#include "printserver/net/reply.h"

namespace printserver::net {

namespace {

constexpr int kSuccess = 300;
constexpr int kLinkLostCode = -1;
constexpr int kOtherFailureCode = -8;
constexpr const char* kNoError = "No error";
constexpr size_t kMaxComputerName = 15;

using TParams = std::vector<std::string>;
// A command's work; returns the reply text.
using TAction = std::function<std::string(TConnectionId, const TParams&)>;

struct TCommand {
  const char* word;
  bool needsBlank;   // matches only as the word alone or the word and a blank
  bool sessionLock;  // runs under the session lock
  TAction action;
};

int32_t ToInt(const std::string& text) {
  int32_t value = 0;
  const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (text.empty() || error != std::errc() || end != last) {
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  }
  return value;
}

const std::string& Param(const TParams& params, size_t index) {
  static const std::string kEmpty;
  return index < params.size() ? params[index] : kEmpty;
}

TSession& SessionOf(TConnectionId connection) { return TSessions::Instance().Get(connection); }

std::string ComputerName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return std::string(name).substr(0, kMaxComputerName);
}

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"OPENPORT", false, true,
       [](TConnectionId c, const TParams& p) {
         const int32_t port = ToInt(Param(p, 0));
         const int32_t baud = ToInt(Param(p, 1));
         const int32_t timeout = ToInt(Param(p, 2));
         SessionOf(c).OpenPort(port, baud, timeout);
         return std::string(kNoError);
       }},
      {"CLOSEPORT", false, true,
       [](TConnectionId c, const TParams&) {
         SessionOf(c).ClosePort();
         return std::string(kNoError);
       }},
      {"COMMAND", false, true,
       [](TConnectionId c, const TParams& p) {
         return fiscal::protocol::StrToHex(
             SessionOf(c).Execute(fiscal::protocol::HexToStr(Param(p, 0))));
       }},
      {"OPENSESSION", false, true,
       [](TConnectionId c, const TParams& p) {
         const std::string application =
             common::Win1251ToUtf8(fiscal::protocol::HexToStr(Param(p, 2)));
         SessionOf(c).SetIdentity(Param(p, 0), Param(p, 1), application);
         return std::string();
       }},
      {"GETPORTNAMES", false, false,
       [](TConnectionId, const TParams&) {
         return fiscal::link::TDevicePorts::Text(platform::TPortMap::Instance());
       }},
      {"GETCOMPUTERNAME", false, false,
       [](TConnectionId, const TParams&) { return ComputerName(); }},
      {"ADMINUNLOCKPORT", false, false,
       [](TConnectionId, const TParams& p) {
         try {
           TPorts::Instance().UnlockOne(ToInt(Param(p, 0)));
         } catch (const std::exception& error) {
           common::Log().Error("Ошибка: ", error);
         }
         return std::string(kNoError);
       }},
      {"ADMINUNLOCKALL", false, false,
       [](TConnectionId, const TParams&) {
         TPorts::Instance().UnlockAll();
         return std::string(kNoError);
       }},
      {"GETVERSION", false, false,
       [](TConnectionId, const TParams&) { return common::VersionString(); }},
      {"LOCKPORT", true, true,
       [](TConnectionId c, const TParams& p) {
         SessionOf(c).LockPort(ToInt(Param(p, 0)));
         return std::string(kNoError);
       }},
      {"UNLOCKPORT", true, true,
       [](TConnectionId c, const TParams& p) {
         SessionOf(c).UnlockPort(ToInt(Param(p, 0)));
         return std::string(kNoError);
       }},
  };
  return commands;
}

bool StartsWithNoCase(const std::string& text, const std::string& word) {
  return text.size() >= word.size() &&
         std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) ==
                  std::toupper(static_cast<unsigned char>(b));
         });
}

// The command a line names and where its parameters begin, or nullptr.
const TCommand* Match(const std::string& line, size_t& paramsStart) {
  for (const auto& command : Commands()) {
    const std::string word = command.word;
    if (!StartsWithNoCase(line, word)) continue;
    if (line.size() == word.size()) {
      paramsStart = line.size();
      return &command;
    }
    if (!command.needsBlank) {
      paramsStart = word.size();
      return &command;
    }
    if (line[word.size()] == ' ') {
      paramsStart = word.size() + 1;
      return &command;
    }
  }
  return nullptr;
}

TParams SplitParams(const std::string& text) {
  TParams params;
  std::istringstream in(text);
  for (std::string word; in >> word;) params.push_back(word);
  return params;
}

std::string Failure(const std::exception& error, int& code) {
  common::Log().Error("Ошибка: ", error);
  if (dynamic_cast<const fiscal::link::ECommunicationError*>(&error)) {
    code = kLinkLostCode;
    return "Нет связи";
  }
  if (const auto* driverError = dynamic_cast<const common::EDriverError*>(&error)) {
    code = driverError->Code();
    return driverError->what();
  }
  code = kOtherFailureCode;
  return error.what();
}

}  // namespace

TLineResult HandleRequest(TConnectionId connection, const std::string& rawLine) {
  const std::string line = common::Win1251ToUtf8(rawLine);
  size_t paramsStart = 0;
  const TCommand* command = Match(line, paramsStart);
  if (!command) return {"", true};
  common::Log().Debug(line);
  const TParams params = SplitParams(line.substr(paramsStart));
  try {
    std::string text;
    if (command->sessionLock) {
      auto lock = TSessions::Instance().Lock();
      text = command->action(connection, params);
    } else {
      text = command->action(connection, params);
    }
    return {FormatReply(kSuccess, text), false};
  } catch (const std::exception& error) {
    int code = 0;
    const std::string text = Failure(error, code);
    return {FormatReply(kSuccess + code, text), false};
  }
}

}  // namespace printserver::net
