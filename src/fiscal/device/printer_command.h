#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fiscal/device/long_printer_status.h"

namespace fiscal::protocol {
class TBinStream;
}

namespace fiscal::device {

// Raises std::runtime_error "Invalid parameter value, <name>" when value lies outside
// minimum ... maximum.
void CheckParam(const std::string& name, int64_t value, int64_t minimum, int64_t maximum);

// A printer command that writes its own request and reads its own answer. The device runs it
// with ExecuteCommand, which reads the answer only when the result code is 0.
class TPrinterCommand {
 public:
  virtual ~TPrinterCommand() = default;
  virtual uint8_t GetCode() const = 0;
  // Writes the parameters that follow the code byte.
  virtual void EncodeRequest(protocol::TBinStream& stream) const = 0;
  // Reads the answer fields from the answer data.
  virtual void DecodeAnswer(protocol::TBinStream& stream) = 0;

  int32_t ResultCode = 0;
};

// A command whose request is the operator password and nothing more.
class TPasswordCommand : public TPrinterCommand {
 public:
  void EncodeRequest(protocol::TBinStream& stream) const override;
  void DecodeAnswer(protocol::TBinStream&) override {}

  int32_t Password = 0;
};

class TGetDumpBlockCommand final : public TPasswordCommand {
 public:
  uint8_t GetCode() const override { return 0x02; }
  void DecodeAnswer(protocol::TBinStream& stream) override;

  std::array<uint8_t, 35> Block{};
};

class TStopDumpCommand final : public TPasswordCommand {
 public:
  uint8_t GetCode() const override { return 0x03; }
};

class TLongFiscalizationCommand final : public TPasswordCommand {
 public:
  uint8_t GetCode() const override { return 0x0D; }
  void EncodeRequest(protocol::TBinStream& stream) const override;
  void DecodeAnswer(protocol::TBinStream& stream) override;

  int32_t Value4 = 0;
  int64_t Value7 = 0;
  int64_t Value6 = 0;
  std::array<uint8_t, 7> Answer{};
};

// The serial number is written before fiscalization, so the password is always zero.
class TSetLongSerialCommand final : public TPasswordCommand {
 public:
  static constexpr int64_t kMaxSerial = 99999999999999;
  uint8_t GetCode() const override { return 0x0E; }
  void EncodeRequest(protocol::TBinStream& stream) const override;

  int64_t Serial = 0;
};

class TLongStatusCommand final : public TPasswordCommand {
 public:
  uint8_t GetCode() const override { return 0x11; }
  void DecodeAnswer(protocol::TBinStream& stream) override;

  TLongPrinterStatus Status;
};

class TCashInCommand : public TPasswordCommand {
 public:
  uint8_t GetCode() const override { return 0x50; }
  void EncodeRequest(protocol::TBinStream& stream) const override;
  void DecodeAnswer(protocol::TBinStream& stream) override;

  int64_t Amount = 0;
  uint8_t AnswerByte = 0;
  uint16_t AnswerWord = 0;
};

class TCashOutCommand final : public TCashInCommand {
 public:
  uint8_t GetCode() const override { return 0x51; }
};

// Table, row and field: the address of one table value.
class TTableCommand : public TPasswordCommand {
 public:
  void EncodeRequest(protocol::TBinStream& stream) const override;

  uint8_t Table = 0;
  uint16_t Row = 0;
  uint8_t Field = 0;
  std::string Value;  // the field's bytes
};

class TWriteTableCommand final : public TTableCommand {
 public:
  uint8_t GetCode() const override { return 0x1E; }
  void EncodeRequest(protocol::TBinStream& stream) const override;
};

class TReadTableCommand final : public TTableCommand {
 public:
  uint8_t GetCode() const override { return 0x1F; }
  void DecodeAnswer(protocol::TBinStream& stream) override;
};

}  // namespace fiscal::device
