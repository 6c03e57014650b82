#pragma once

#include <string>

#include "fiscal/link/printer_connection.h"

namespace fiscal::link {

class TSerialPort;

// The printer on a local serial port: ENQ/ACK/NAK handshake, frame, answer with its checksum.
// Cheap to create; many connections may share one port, whose lock keeps exchanges apart.
class TLocalConnection final : public IPrinterConnection {
 public:
  // The port is not owned and must outlive the connection.
  explicit TLocalConnection(TSerialPort& port);

  void Close() override;
  void Reserved2() override {}
  void Disconnect() override;
  void Reserved4(int32_t) override {}
  void Reserved5() override {}
  void Connect(int32_t baudRate, int32_t timeoutMs) override;
  void Send(int32_t answerTimeoutMs, const std::string& frame, std::string& answer) override;

 private:
  void Exchange(int32_t answerTimeoutMs, const std::string& frame);
  bool ReadAnswer(bool& checksumFailed);
  bool Synchronise(bool skipAnswer);
  void SendFrame(const std::string& frame);
  void WriteBytes(const std::string& bytes);
  bool ReadLoggedByte(char& byte);

  static constexpr int kMaxENQCount = 3;
  static constexpr int kMaxAnsCount = 3;
  static constexpr int kMaxFrameCount = 3;

  TSerialPort& port_;
  std::string answer_;
};

}  // namespace fiscal::link
