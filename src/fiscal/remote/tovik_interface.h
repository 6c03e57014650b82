#pragma once

#include <cstdint>
#include <string>

namespace fiscal::remote {

// The FR server's object as its clients drive it: one object per client application, which
// opens a COM port, sends prepared frames as hexadecimal text, takes and releases an advisory
// lock, and says when a receipt is open. Texts are UTF-8. The long results are result codes (0
// for success); the object keeps the last code and its description in ResultCode and
// ResultDescription. A failure a member does not handle itself is raised as an exception.
class ITovik {
 public:
  virtual ~ITovik() = default;

  virtual int32_t OpenPort(int32_t PortNumber, int32_t BaudRate, int32_t Timeout) = 0;
  virtual int32_t ClosePort() = 0;
  // The answer frame as lower-case hexadecimal text; ResultCode gets the exchange's code.
  virtual std::string SendData(int32_t CmdTimeout, const std::string& TxData,
                               int32_t& ResultCode) = 0;
  virtual std::string FileVersion() = 0;
  virtual std::string ResultDescription() = 0;
  virtual int32_t OpenCheck(int32_t PortNumber, int32_t Password) = 0;
  virtual int32_t CloseCheck(int32_t PortNumber) = 0;
  virtual int32_t Connect(int32_t AAppPID, const std::string& AAppName,
                          const std::string& ACompName) = 0;
  virtual std::string GetComputerName() = 0;
  virtual int32_t ResultCode() = 0;
  virtual int32_t LockPort(int32_t PortNumber) = 0;
  virtual int32_t UnlockPort() = 0;
  virtual int32_t AdminUnlockPort(int32_t PortNumber) = 0;
  virtual int32_t AdminUnlockPorts() = 0;
};

}  // namespace fiscal::remote
