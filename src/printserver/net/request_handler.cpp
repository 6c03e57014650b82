/*
 * Turns one request line from a client connection into a reply for the wire. Handle converts the
 * line from Windows-1251 and matches its leading word, ignoring case, against a command table. It
 * then splits the rest into parameters and calls the matched member. Session commands first take
 * the sessions' command lock unless ports run in parallel, and they are refused once a stop is
 * requested. A returned text is sent under the success code. An exception becomes a reply whose
 * code is the success code plus -1 for a lost link, plus the driver error's own code, or plus -8
 * otherwise.
 */
#include "printserver/net/request_handler.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/driver_error.h"
#include "common/log_file.h"
#include "common/version.h"
#include "common/win1251.h"
#include "fiscal/link/device_ports.h"
#include "fiscal/link/printer_connection.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/command_record.h"
#include "platform/computer_name.h"
#include "platform/port_map.h"
#include "printserver/net/port_table.h"
#include "printserver/net/reply.h"
#include "printserver/net/sessions.h"

namespace printserver::net {

namespace {

// These are offsets that get added to kReplySuccess.
constexpr int kLinkLostCode = -1;
constexpr int kOtherFailureCode = -8;
constexpr const char* kNoError = "No error";

int32_t ToInt(const std::string& text) {
  int32_t value = 0;
  // A leading '+' is skipped before from_chars. The number must fill the rest, so "+", "12x" or an
  // empty text (a missing parameter) fail.
  const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (text.empty() || error != std::errc() || end != last) {
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  }
  return value;
}

const std::string& Param(const std::vector<std::string>& params, size_t index) {
  // A missing parameter reads as this empty string instead of failing here.
  static const std::string kEmpty;
  return index < params.size() ? params[index] : kEmpty;
}

// The bytes of a hexadecimal parameter; a character that is no hexadecimal digit fails the
// request before anything is sent, instead of cutting the payload short there.
std::string HexParam(const std::string& text) {
  // position counts characters from 1, not bytes. For example "1G" reports 'G' at position 2.
  size_t position = 1;
  for (size_t i = 0; i < text.size(); ++position) {
    size_t length = 1;  // one UTF-8 character
    // Continuation bytes have the form 10xxxxxx, so they join the character before them.
    while (i + length < text.size() &&
           (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    // Any multi-byte character fails, as does any ASCII character that is not a hex digit.
    if (length > 1 || !std::isxdigit(static_cast<unsigned char>(text[i]))) {
      throw std::invalid_argument("Неверный шестнадцатеричный текст: символ '" +
                                  text.substr(i, length) + "' в позиции " +
                                  std::to_string(position));
    }
    i += length;
  }
  return fiscal::protocol::HexToStr(text);
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() &&
         std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) ==
                  std::toupper(static_cast<unsigned char>(b));
         });
}

// Words between runs of white space, as a stream reads them.
std::vector<std::string> SplitParams(std::string_view text) {
  // These are the same white-space characters that isspace accepts in the C locale.
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  std::vector<std::string> params;
  // Leading, trailing and repeated white space produce no empty parameters. When end is npos,
  // substr takes the rest and the next search returns npos.
  for (size_t start = text.find_first_not_of(kSpace); start != std::string_view::npos;) {
    const size_t end = text.find_first_of(kSpace, start);
    params.emplace_back(text.substr(start, end - start));
    start = text.find_first_not_of(kSpace, end);
  }
  return params;
}

std::string Failure(const std::exception& error, int& code) {
  common::Log().Error("Ошибка: ", error);
  // A communication error is tested first and always gives the lost-link code.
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

TRequestHandler::TRequestHandler(TSessions& sessions, TPorts& ports,
                                 const platform::TPortMap& portMap, std::stop_token stop,
                                 bool parallelPorts)
    : sessions_(sessions),
      ports_(ports),
      portMap_(portMap),
      stop_(std::move(stop)),
      parallelPorts_(parallelPorts) {}

const std::vector<TRequestHandler::TCommand>& TRequestHandler::Commands() {
  // Fields are the word, needsBlank, sessionCommand and action, and the first match in table order
  // wins. Only LOCKPORT and UNLOCKPORT need a blank, so "GETVERSIONX" matches with the parameter
  // "X", while "LOCKPORT5" matches nothing.
  static const std::vector<TCommand> commands = {
      {"OPENPORT", false, true, &TRequestHandler::OpenPort},
      {"CLOSEPORT", false, true, &TRequestHandler::ClosePort},
      {"COMMAND", false, true, &TRequestHandler::Command},
      {"OPENSESSION", false, true, &TRequestHandler::OpenSession},
      {"GETPORTNAMES", false, false, &TRequestHandler::GetPortNames},
      {"GETCOMPUTERNAME", false, false, &TRequestHandler::GetComputerName},
      {"ADMINUNLOCKPORT", false, false, &TRequestHandler::AdminUnlockPort},
      {"ADMINUNLOCKALL", false, false, &TRequestHandler::AdminUnlockAll},
      {"GETVERSION", false, false, &TRequestHandler::GetVersion},
      {"LOCKPORT", true, true, &TRequestHandler::LockPort},
      {"UNLOCKPORT", true, true, &TRequestHandler::UnlockPort},
  };
  return commands;
}

const TRequestHandler::TCommand* TRequestHandler::Match(const std::string& line,
                                                        size_t& paramsStart) {
  for (const auto& command : Commands()) {
    const std::string_view word = command.word;
    if (!StartsWithNoCase(line, word)) continue;
    // A line that is exactly the word has no parameters.
    if (line.size() == word.size()) {
      paramsStart = line.size();
      return &command;
    }
    if (!command.needsBlank) {
      paramsStart = word.size();
      return &command;
    }
    // A word that needs a blank without one falls through to the next table entry.
    if (line[word.size()] == ' ') {
      paramsStart = word.size() + 1;
      return &command;
    }
  }
  return nullptr;
}

TLineResult TRequestHandler::Handle(TConnectionId connection, const std::string& rawLine) {
  const std::string line = common::Win1251ToUtf8(rawLine);
  size_t paramsStart = 0;
  const TCommand* command = Match(line, paramsStart);
  // A line that matches no command is neither logged nor given reply text.
  if (!command) return {"", true};
  common::Log().Debug(line);
  const TParams params = SplitParams(std::string_view(line).substr(paramsStart));
  try {
    std::string text;
    {
      // The lock covers only the action and is released before the reply is formatted. Without
      // parallel ports it makes session commands from all connections run one at a time.
      std::unique_lock<std::mutex> sessionLock;
      if (command->sessionCommand) {
        if (!parallelPorts_) sessionLock = sessions_.CommandLock();
        // This is checked after the lock is acquired, so a command that waited through a shutdown
        // does not start.
        if (stop_.stop_requested()) throw std::runtime_error(kStoppingText);
      }
      text = (this->*command->action)(connection, params);
    }
    return {FormatReply(fiscal::protocol::kReplySuccess, text), false};
  } catch (const std::exception& error) {
    int code = 0;
    const std::string text = Failure(error, code);
    // For example, a lost link replies with kReplySuccess - 1 and the text "Нет связи".
    return {FormatReply(fiscal::protocol::kReplySuccess + code, text), false};
  }
}

std::string TRequestHandler::OpenPort(TConnectionId connection, const TParams& params) {
  // All three numbers are parsed before the session is called, so a missing or bad one changes
  // nothing.
  const int32_t port = ToInt(Param(params, 0));
  const int32_t baud = ToInt(Param(params, 1));
  const int32_t timeout = ToInt(Param(params, 2));
  sessions_.Get(connection).OpenPort(port, baud, timeout);
  return kNoError;
}

std::string TRequestHandler::ClosePort(TConnectionId connection, const TParams&) {
  sessions_.Get(connection).ClosePort();
  return kNoError;
}

std::string TRequestHandler::Command(TConnectionId connection, const TParams& params) {
  // The payload is checked fully before anything is sent. The answer bytes go back as hexadecimal.
  const std::string commands = HexParam(Param(params, 0));
  return fiscal::protocol::StrToHex(sessions_.Get(connection).Execute(commands));
}

std::string TRequestHandler::OpenSession(TConnectionId connection, const TParams& params) {
  // The third parameter is hexadecimal of Windows-1251 text; the first two are passed as they are.
  const std::string application =
      common::Win1251ToUtf8(fiscal::protocol::HexToStr(Param(params, 2)));
  sessions_.Get(connection).SetIdentity(Param(params, 0), Param(params, 1), application);
  return {};
}

std::string TRequestHandler::GetPortNames(TConnectionId, const TParams&) {
  return fiscal::link::TDevicePorts::Text(portMap_);
}

std::string TRequestHandler::GetComputerName(TConnectionId, const TParams&) {
  return platform::ComputerName();
}

std::string TRequestHandler::AdminUnlockPort(TConnectionId, const TParams& params) {
  try {
    // A bad port number is only logged; the reply still says "No error".
    ports_.UnlockOne(ToInt(Param(params, 0)));
  } catch (const std::exception& error) {
    common::Log().Error("Ошибка: ", error);
  }
  return kNoError;
}

std::string TRequestHandler::AdminUnlockAll(TConnectionId, const TParams&) {
  // Every port is unlocked, whichever session holds the lock.
  ports_.UnlockAll();
  return kNoError;
}

std::string TRequestHandler::GetVersion(TConnectionId, const TParams&) {
  return common::VersionString();
}

std::string TRequestHandler::LockPort(TConnectionId connection, const TParams& params) {
  sessions_.Get(connection).LockPort(ToInt(Param(params, 0)));
  return kNoError;
}

std::string TRequestHandler::UnlockPort(TConnectionId connection, const TParams& params) {
  sessions_.Get(connection).UnlockPort(ToInt(Param(params, 0)));
  return kNoError;
}

}  // namespace printserver::net
