#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "payment/tallix/tallix46.h"

namespace fiscal::device {
class TFiscalPrinterDevice;
}

namespace payment::tallix {

// Our fiscal driver: ITallix46 over the typed device of the shared core. What it makes of the
// members the payment driver leaves open:
// - Mode and Submode come from the long status request (11h): the mode's low four bits (2 shift
//   open, 4 shift closed, 8 a document open) and the submode (0 paper present, 1 and 2 paper out,
//   3 paper put back and waiting to continue, 4 and 5 printing).
// - ReadShortStatus (10h) gives StatusValue1 the operator's number, StatusValue2 the fiscal
//   memory's error, StatusValue3 the mode, StatusValue4 the electronic journal's error and
//   StatusValue5 the paper path of the model: 6 when it has no knife, 5 when it cuts (the paper
//   is fed past the knife first).
// - ReadFontParams (26h) reads the font FontNumber: FontLineWidth is the line in dots and
//   FontCharWidth a character's width in dots.
// - PrintLine prints LineText in font FontNumber on the stations A (receipt), B (journal) and
//   C (slip); FeedLines feeds FeedCount lines on them; Cut cuts fully for CutMode 0 and partly
//   for 1.
// - RegisterSale opens a sale receipt when none is open, then sells SaleQuantity (to the
//   thousandth) at SalePrice (to the kopeck) in SaleDepartment with LineText.
// - CloseReceipt closes it with CloseSum1..4 as the four payment types, CloseAmount as the
//   discount in hundredths of a percent, CloseGroup1..4 as the four tax groups and LineText.
// - PrepareReceipt with PrepareValue 0 cancels a receipt a failed attempt left open.
// - A refusal of the printer gives its result code and text; a broken link gives -1 with
//   "Нет связи" and the link's reason.
class TDeviceTallix : public ITallix46 {
 public:
  static constexpr int32_t kNoLink = -1;

  // A printer still busy with the previous line (50h) is waited for, then asked again.

  // The device is not owned; the fiscal driver takes over its command hook.
  explicit TDeviceTallix(fiscal::device::TFiscalPrinterDevice& device);

  int32_t CloseReceipt() override;
  int32_t ContinuePrinting() override;
  int32_t Cut() override;
  int32_t FeedLines() override;
  int32_t ReadShortStatus() override;
  int32_t ReadStatus() override;
  int32_t PrepareReceipt() override;
  int32_t PrintLine() override;
  int32_t ReadFontParams() override;
  int32_t RegisterSale() override;

  void SetPrepareValue(int32_t value) override { prepareValue_ = value; }
  void SetCutMode(int32_t value) override { cutMode_ = value; }
  void SetSaleDepartment(int32_t value) override { saleDepartment_ = value; }
  void SetCloseAmount(int64_t value) override { closeAmount_ = value; }
  void SetOperatorPassword(int32_t value) override;
  void SetSalePrice(int64_t value) override { salePrice_ = value; }
  void SetSaleQuantity(double value) override { saleQuantity_ = value; }
  void SetLineText(const std::string& value) override { lineText_ = value; }
  void SetFeedCount(int32_t value) override { feedCount_ = value; }
  void SetCloseSum(int number, int64_t value) override;
  void SetCloseGroup(int number, int32_t value) override;
  void SetPrintStationA(bool value) override { stationA_ = value; }
  void SetPrintStationB(bool value) override { stationB_ = value; }
  void SetPrintStationC(bool value) override { stationC_ = value; }
  void SetFontNumber(int32_t value) override { fontNumber_ = value; }

  int32_t Submode() override { return submode_; }
  std::string SubmodeText() override;
  int32_t Mode() override { return mode_; }
  std::string ModeText() override;
  std::string ResultCodeText() override { return resultText_; }
  int32_t StatusValue(int number) override;
  int32_t FontLineWidth() override { return fontLineWidth_; }
  int32_t FontCharWidth() override { return fontCharWidth_; }

 private:
  // Runs one operation of the device and turns its failure into a result code and text.
  int32_t Run(const std::function<void()>& operation);
  // The stations flags of the printing commands.
  int Stations() const;
  // The model, read once when the printer first answers.
  void DetectModel();
  // Whether the printer has a document open.
  bool DocumentOpen();

  fiscal::device::TFiscalPrinterDevice& device_;
  uint8_t lastCode_ = 0;  // the printer's result code of the last exchange
  bool modelDetected_ = false;
  int32_t resultCode_ = 0;
  std::string resultText_ = "Ошибок нет";
  int32_t mode_ = 0;
  int32_t submode_ = 0;
  std::array<int32_t, 5> statusValues_{};
  int32_t fontLineWidth_ = 0;
  int32_t fontCharWidth_ = 0;
  int32_t prepareValue_ = 0;
  int32_t cutMode_ = 0;
  int32_t saleDepartment_ = 1;
  int64_t closeAmount_ = 0;
  int64_t salePrice_ = 0;
  double saleQuantity_ = 1.0;
  std::string lineText_;
  int32_t feedCount_ = 1;
  std::array<int64_t, 4> closeSums_{};
  std::array<int32_t, 4> closeGroups_{};
  bool stationA_ = true;
  bool stationB_ = false;
  bool stationC_ = false;
  int32_t fontNumber_ = 1;
};

}  // namespace payment::tallix
