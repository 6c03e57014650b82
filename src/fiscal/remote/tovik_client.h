#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "fiscal/remote/tovik_interface.h"
#include "fiscal/remote/tovik_members.h"
#include "fiscal/remote/tovik_wire.h"

namespace fiscal::remote {

// A remote call that failed: the connection broke, the server answered with an error block, or
// the member raised a failure it does not handle itself.
class ETovikCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The FR server's local socket, named by its path.
struct TLocalSocket {
  std::filesystem::path path;
};

// $XDG_RUNTIME_DIR/orvek/tovik.sock (under /tmp/orvek-UID when XDG_RUNTIME_DIR is not set).
std::filesystem::path DefaultTovikSocketPath();

// One object of an FR server, reached over TCP or its local socket. The object is created when
// the client connects and freed when it goes. One call at a time.
class TTovikClient final : public ITovik {
 public:
  // Connects and creates the object; raises ETovikCallError. timeoutMs bounds the connect and
  // the wait for every result.
  static constexpr int kDefaultTimeoutMs = 660000;  // beyond the server's longest exchange
  TTovikClient(const std::string& host, int port, int timeoutMs = kDefaultTimeoutMs);
  explicit TTovikClient(const TLocalSocket& socket, int timeoutMs = kDefaultTimeoutMs);
  ~TTovikClient() override;
  TTovikClient(const TTovikClient&) = delete;
  TTovikClient& operator=(const TTovikClient&) = delete;

  int32_t OpenPort(int32_t PortNumber, int32_t BaudRate, int32_t Timeout) override;
  int32_t ClosePort() override;
  std::string SendData(int32_t CmdTimeout, const std::string& TxData, int32_t& ResultCode) override;
  std::string FileVersion() override;
  std::string ResultDescription() override;
  int32_t OpenCheck(int32_t PortNumber, int32_t Password) override;
  int32_t CloseCheck(int32_t PortNumber) override;
  int32_t Connect(int32_t AAppPID, const std::string& AAppName,
                  const std::string& ACompName) override;
  std::string GetComputerName() override;
  int32_t ResultCode() override;
  int32_t LockPort(int32_t PortNumber) override;
  int32_t UnlockPort() override;
  int32_t AdminUnlockPort(int32_t PortNumber) override;
  int32_t AdminUnlockPorts() override;

  // One call block and its result; an error block raises ETovikCallError with its text.
  std::string Call(uint8_t action, const std::string& data);

 private:
  void CreateObject();
  // Invokes a member; returns its value, and the current values of by-reference arguments.
  TValue Invoke(int32_t dispid, EMemberKind kind, const std::vector<TValue>& args,
                std::vector<TValue>* byRef = nullptr);
  int32_t InvokeInteger(int32_t dispid, const std::vector<TValue>& args = {});
  std::string InvokeString(int32_t dispid, EMemberKind kind);

  int socket_ = -1;
  int timeoutMs_;
  int32_t handle_ = 0;
  std::string buffer_;
};

}  // namespace fiscal::remote
