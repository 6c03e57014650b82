#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "fiscal/remote/tovik_interface.h"
#include "frserver/core/clients.h"
#include "frserver/core/ports.h"

namespace frserver::core {

class TServerCore;

// What a client application told about itself with Connect.
struct TClientIdentity {
  int32_t processId = 0;
  std::string applicationName;
  std::string computerName;
};

// One client application's object: it holds no device, but forwards to the shared port of the
// number it worked with last, and lists itself among the clients once it has connected. Its
// members run on one thread at a time (the thread that serves its client).
class TTovik final : public fiscal::remote::ITovik {
 public:
  explicit TTovik(TServerCore& core);
  // Closes its port's device and leaves the client list; a lock it holds stays.
  ~TTovik() override;
  TTovik(const TTovik&) = delete;
  TTovik& operator=(const TTovik&) = delete;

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

  int32_t ClientNumber() const { return clientNumber_; }
  // Any thread may read it, the client list's window among them.
  TClientIdentity Identity() const;

 private:
  // The shared port of that number; a port of another number held before is let go first.
  TPort& TakePort(int32_t portNumber);
  // A failure in a member that handles its own: the code and text become the result.
  int32_t ReportFailure(const std::exception& error);
  int32_t ReportLocked(const TPort& port);

  const int32_t clientNumber_;
  mutable std::mutex identityMutex_;
  TClientIdentity identity_;
  std::unique_ptr<TPortLink> portLink_;
  TPortsLink portsLink_;
  int32_t resultCode_ = 0;
  std::string resultDescription_;
  TClientsLink clientsLink_;
};

}  // namespace frserver::core
