#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "printserver/device/long_printer_status.h"
#include "printserver/device/model_info.h"
#include "printserver/device/printer_status.h"
#include "printserver/link/printer_connection.h"

namespace printserver::device {

using link::ECommunicationError;

// The printer refused a command; the message is the text of its result code.
class EFiscalPrinterException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The record of one exchange.
struct TCommandRec {
  uint8_t Code = 0;
  std::string TxData;  // the complete frame
  std::string RxData;  // the raw answer frame, then the answer data after the result code
  uint8_t ResultCode = 0;
  bool Repeat = false;
  int32_t Timeout = 10000;
};

class TBinStream;

// One fiscal printer reached through one link. Not thread-safe: one caller at a time.
class TFiscalPrinterDevice {
 public:
  static constexpr int32_t kAnswerTimeoutMs = 10000;

  // Called after every exchange; setting Repeat in the record makes the exchange run again.
  using TCommandEvent = std::function<void(TFiscalPrinterDevice&, TCommandRec&)>;

  explicit TFiscalPrinterDevice(std::shared_ptr<link::IPrinterConnection> link);
  virtual ~TFiscalPrinterDevice();
  TFiscalPrinterDevice(const TFiscalPrinterDevice&) = delete;
  TFiscalPrinterDevice& operator=(const TFiscalPrinterDevice&) = delete;

  // Execution layer: every command passes here.
  int SendCommand(TCommandRec& command);
  int SendCommandRepeat(TCommandRec& command);
  int Execute(const std::string& data, std::string& answer);
  int ExecuteStream(TBinStream& stream);
  int ExecuteStreamWithCode(TBinStream& stream);
  std::string ExecuteChecked(const std::string& data);
  void Check(int resultCode) const;

  int32_t Password() const { return password_; }
  void SetPassword(int32_t password) { password_ = password; }
  const TCommandEvent& OnCommand() const { return onCommand_; }
  void SetOnCommand(TCommandEvent handler) { onCommand_ = std::move(handler); }

  // Status requests.
  std::string GetShortStatus();
  TLongPrinterStatus GetLongStatus();
  int ContinuePrint();

  TPrinterStatus ReadShortStatus();
  TPrinterStatus ReadLongStatus();
  // By the process-wide status command setting.
  TPrinterStatus ReadStatus();
  // Polls until the printer no longer prints; raises "Нет бумаги" when paper is out.
  TPrinterStatus WaitForPrinting();
  // Waits also while a long report prints.
  TPrinterStatus WaitForPrintEnd();

  const TModelInfo& Model() const { return model_; }

 protected:
  // The command code, the password and nothing else: the request of most simple commands.
  std::string PasswordRequest(uint8_t code) const;
  link::IPrinterConnection& Link() { return *link_; }
  void SetModel(const TModelInfo& model) { model_ = model; }

 private:
  std::shared_ptr<link::IPrinterConnection> link_;
  int32_t password_ = 0;
  TCommandEvent onCommand_;
  TModelInfo model_;
};

}  // namespace printserver::device
