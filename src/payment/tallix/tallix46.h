#pragma once

#include <cstdint>
#include <string>

namespace payment::tallix {

// The members of the fiscal driver that the payment driver uses. Operations return the fiscal
// driver's result code, 0 for success, and ResultCodeText describes the last one; properties
// hold values for the next operation or the outcome of the last one. A member may raise when the
// call itself fails (the payment driver then reports -199 with the message).
class ITallix46 {
 public:
  virtual ~ITallix46() = default;

  // Operations.
  virtual int32_t CloseReceipt() = 0;
  virtual int32_t ContinuePrinting() = 0;
  virtual int32_t Cut() = 0;
  virtual int32_t FeedLines() = 0;
  virtual int32_t ReadShortStatus() = 0;
  virtual int32_t ReadStatus() = 0;
  virtual int32_t PrepareReceipt() = 0;
  virtual int32_t PrintLine() = 0;
  virtual int32_t ReadFontParams() = 0;
  virtual int32_t RegisterSale() = 0;

  // Written properties. Money is currency: a count of 1/10000.
  virtual void SetPrepareValue(int32_t value) = 0;
  virtual void SetCutMode(int32_t value) = 0;
  virtual void SetSaleDepartment(int32_t value) = 0;
  virtual void SetCloseAmount(int64_t value) = 0;
  virtual void SetOperatorPassword(int32_t value) = 0;
  virtual void SetSalePrice(int64_t value) = 0;
  virtual void SetSaleQuantity(double value) = 0;
  virtual void SetLineText(const std::string& value) = 0;
  virtual void SetFeedCount(int32_t value) = 0;
  // CloseSum1 to CloseSum4 and CloseGroup1 to CloseGroup4: number is 1 to 4.
  virtual void SetCloseSum(int number, int64_t value) = 0;
  virtual void SetCloseGroup(int number, int32_t value) = 0;
  virtual void SetPrintStationA(bool value) = 0;
  virtual void SetPrintStationB(bool value) = 0;
  virtual void SetPrintStationC(bool value) = 0;
  virtual void SetFontNumber(int32_t value) = 0;

  // Read properties.
  virtual int32_t Submode() = 0;
  virtual std::string SubmodeText() = 0;
  virtual int32_t Mode() = 0;
  virtual std::string ModeText() = 0;
  virtual std::string ResultCodeText() = 0;
  // StatusValue1 to StatusValue5: number is 1 to 5.
  virtual int32_t StatusValue(int number) = 0;
  virtual int32_t FontLineWidth() = 0;
  virtual int32_t FontCharWidth() = 0;
};

}  // namespace payment::tallix
