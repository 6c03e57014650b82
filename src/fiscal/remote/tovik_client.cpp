/*
 * Calls members of an object held by a server reached over TCP or a Unix socket. Each constructor
 * connects, then CreateObject asks the server for an object of kTovikClassName and keeps its
 * handle. Every Invoke sends that handle first, followed by the member's dispid, its kind, the
 * argument count and the arguments. Call writes one block, then waits for the matching result
 * block, buffering any extra bytes; an error block or a nonzero result status becomes
 * ETovikCallError. The destructor frees the object and closes the socket.
 */
#include "fiscal/remote/tovik_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fiscal/remote/tcp_connect.h"

namespace fiscal::remote {

namespace {

using enum EMemberKind;

int ConnectTcpOrRaise(const std::string& host, int port, int timeoutMs) {
  std::string error;
  const int s = ConnectTcp(host, port, timeoutMs, error);
  if (s < 0) throw ETovikCallError(error);
  return s;
}

int ConnectUnix(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The test is >= because strcpy also writes the terminating NUL, which must fit in sun_path.
  if (path.native().size() >= sizeof address.sun_path) {
    throw ETovikCallError("Socket path too long: " + path.string());
  }
  std::strcpy(address.sun_path, path.c_str());
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0 || connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // errno is saved before close, which could overwrite it.
    const std::string reason = std::strerror(errno);
    if (s >= 0) close(s);
    throw ETovikCallError("Cannot connect to " + path.string() + ": " + reason);
  }
  return s;
}

}  // namespace

std::filesystem::path DefaultTovikSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path base =
      runtime && *runtime ? std::filesystem::path(runtime)
                          : std::filesystem::path("/tmp") / ("orvek-" + std::to_string(getuid()));
  return base / "orvek" / "tovik.sock";
}

TTovikClient::TTovikClient(const std::string& host, int port, int timeoutMs)
    : socket_(ConnectTcpOrRaise(host, port, timeoutMs)), timeoutMs_(timeoutMs) {
  CreateObject();
}

TTovikClient::TTovikClient(const TLocalSocket& socket, int timeoutMs)
    : socket_(ConnectUnix(socket.path)), timeoutMs_(timeoutMs) {
  CreateObject();
}

TTovikClient::~TTovikClient() {
  // Exceptions are swallowed because a destructor must not throw; close still runs after a failed
  // free.
  try {
    std::string data;
    WriteValue(data, TValue::Integer(handle_));
    Call(kActionFreeObject, data);
  } catch (const std::exception&) {
    // The server frees the objects of a connection that ends in any case.
  }
  close(socket_);
}

void TTovikClient::CreateObject() {
  try {
    std::string data;
    WriteValue(data, TValue::String(std::string(kTovikClassName)));
    const std::string result = Call(kActionCreateObject, data);
    TWireReader reader(result);
    handle_ = reader.ReadInteger();
  } catch (...) {
    // A throwing constructor never reaches the destructor, so the socket is closed here before the
    // error passes on.
    close(socket_);
    throw;
  }
}

std::string TTovikClient::Call(uint8_t action, const std::string& data) {
  const std::string bytes = EncodeBlock({true, action, data});
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ETovikCallError(std::string("Connection lost: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  for (;;) {
    std::optional<TBlock> block;
    try {
      // The buffer is tried before waiting, since a previous read may already hold the whole
      // result.
      block = TakeBlock(buffer_);
    } catch (const EWireError& error) {
      throw ETovikCallError(error.what());
    }
    if (block) {
      if (block->action == kActionError) {
        TWireReader reader(block->data);
        throw ETovikCallError(reader.ReadString());
      }
      // A result must be a non-call block of the same action; anything else means the stream no
      // longer matches this call.
      if (block->call || block->action != action) {
        throw ETovikCallError("Unexpected block from the server");
      }
      return block->data;
    }
    pollfd p{socket_, POLLIN, 0};
    // Each wait gets timeoutMs_ on its own, so a result arriving in slow pieces can take longer
    // than that in total.
    const int ready = poll(&p, 1, timeoutMs_);
    if (ready == 0) throw ETovikCallError("No result from the FR server");
    if (ready < 0 && errno == EINTR) continue;
    char chunk[65536];
    const ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ETovikCallError("The FR server closed the connection");
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

TValue TTovikClient::Invoke(int32_t dispid, EMemberKind kind, const std::vector<TValue>& args,
                            std::vector<TValue>* byRef) {
  std::string data;
  WriteValue(data, TValue::Integer(handle_));
  WriteValue(data, TValue::Integer(dispid));
  WriteValue(data, TValue::Integer(static_cast<int32_t>(kind)));
  WriteValue(data, TValue::Integer(static_cast<int32_t>(args.size())));
  for (const auto& arg : args) WriteValue(data, arg);
  try {
    const std::string result = Call(kActionInvoke, data);
    TWireReader reader(result);
    // The result holds a status, a value, then any by-reference values up to its end. For a
    // nonzero status, the value's text is the server's message.
    const int32_t hresult = reader.ReadInteger();
    TValue value = reader.ReadValue();
    if (hresult != 0) throw ETovikCallError(value.text);
    while (byRef && !reader.AtEnd()) byRef->push_back(reader.ReadValue());
    return value;
  } catch (const EWireError& error) {
    throw ETovikCallError(std::string("Malformed result: ") + error.what());
  }
}

// Always invokes the member as a method, never as a property.
int32_t TTovikClient::InvokeInteger(int32_t dispid, const std::vector<TValue>& args) {
  return Invoke(dispid, kMethod, args).integer;
}

std::string TTovikClient::InvokeString(int32_t dispid, EMemberKind kind) {
  return Invoke(dispid, kind, {}).text;
}

int32_t TTovikClient::OpenPort(int32_t PortNumber, int32_t BaudRate, int32_t Timeout) {
  return InvokeInteger(
      1, {TValue::Integer(PortNumber), TValue::Integer(BaudRate), TValue::Integer(Timeout)});
}

int32_t TTovikClient::ClosePort() { return InvokeInteger(2); }

std::string TTovikClient::SendData(int32_t CmdTimeout, const std::string& TxData,
                                   int32_t& ResultCode) {
  std::vector<TValue> byRef;
  // The third argument is the one value expected back by reference; its integer becomes
  // ResultCode.
  const TValue value = Invoke(
      5, kMethod, {TValue::Integer(CmdTimeout), TValue::String(TxData), TValue::Integer(0, true)},
      &byRef);
  if (byRef.size() != 1) throw ETovikCallError("SendData gave no ResultCode");
  ResultCode = byRef.front().integer;
  return value.text;
}

std::string TTovikClient::FileVersion() { return InvokeString(7, kPropertyGet); }

std::string TTovikClient::ResultDescription() { return InvokeString(8, kPropertyGet); }

int32_t TTovikClient::OpenCheck(int32_t PortNumber, int32_t Password) {
  return InvokeInteger(13, {TValue::Integer(PortNumber), TValue::Integer(Password)});
}

int32_t TTovikClient::CloseCheck(int32_t PortNumber) {
  return InvokeInteger(14, {TValue::Integer(PortNumber)});
}

int32_t TTovikClient::Connect(int32_t AAppPID, const std::string& AAppName,
                              const std::string& ACompName) {
  return InvokeInteger(
      15, {TValue::Integer(AAppPID), TValue::String(AAppName), TValue::String(ACompName)});
}

std::string TTovikClient::GetComputerName() { return InvokeString(21, kMethod); }

// Read as a property, unlike the integer methods around it, which go through InvokeInteger.
int32_t TTovikClient::ResultCode() { return Invoke(3, kPropertyGet, {}).integer; }

int32_t TTovikClient::LockPort(int32_t PortNumber) {
  return InvokeInteger(4, {TValue::Integer(PortNumber)});
}

int32_t TTovikClient::UnlockPort() { return InvokeInteger(6); }

int32_t TTovikClient::AdminUnlockPort(int32_t PortNumber) {
  return InvokeInteger(9, {TValue::Integer(PortNumber)});
}

int32_t TTovikClient::AdminUnlockPorts() { return InvokeInteger(10); }

}  // namespace fiscal::remote
