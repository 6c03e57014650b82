#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fiscal::device {

// Texts in these records are UTF-8; the device sends them in the printer's Windows-1251.

// A sale, purchase, return or storno line, and the line of a slip operation.
struct TPriceReg {
  int64_t Quantity = 0;
  int64_t Price = 0;
  uint8_t Department = 0;
  uint8_t Tax1 = 0;
  uint8_t Tax2 = 0;
  uint8_t Tax3 = 0;
  uint8_t Tax4 = 0;
  std::string Text;
};

// A discount or charge on the whole receipt. Department is not sent.
struct TAmountOperation {
  int64_t Amount = 0;
  uint8_t Department = 0;
  uint8_t Tax1 = 0;
  uint8_t Tax2 = 0;
  uint8_t Tax3 = 0;
  uint8_t Tax4 = 0;
  std::string Text;
};

struct TCloseReceiptParams {
  int64_t Payment1 = 0;
  int64_t Payment2 = 0;
  int64_t Payment3 = 0;
  int64_t Payment4 = 0;
  uint16_t Discount = 0;
  uint8_t Tax1 = 0;
  uint8_t Tax2 = 0;
  uint8_t Tax3 = 0;
  uint8_t Tax4 = 0;
  std::string Text;
};

// A discount on a slip; the single bytes are the printer's own and sent as they are.
struct TSlipDiscount {
  uint8_t Byte1 = 0;
  uint8_t Byte2 = 0;
  int64_t Amount = 0;
  std::array<uint8_t, 5> Bytes{};
  std::string Text;
};

struct TPrinterDate {
  int Day = 0;
  int Month = 0;
  int Year = 0;  // four digits; the printer keeps year - 2000
};

struct TPrinterTime {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// What the printer says it is (FCh).
struct TDeviceMetrics {
  uint8_t DeviceType = 0;
  uint8_t DeviceSubtype = 0;
  uint8_t ProtocolVersion = 0;
  uint8_t ProtocolSubversion = 0;
  uint8_t Model = 0;  // the number the model list is searched by
  uint8_t Language = 0;
  std::string Name;
};

struct TPortParams {
  int32_t BaudRate = 0;
  int32_t TimeoutMs = 0;
};

struct TDumpBlock {
  std::string Data;  // 32 bytes
  uint16_t Number = 0;
  uint8_t DeviceCode = 0;
};

// The seven answer bytes of the long-serial fiscalization, split as the printer sends them.
struct TLongFiscResult {
  uint32_t Value4 = 0;
  uint16_t Value2 = 0;
  uint8_t Value1 = 0;
};

struct TFMTotals {
  uint8_t OperatorNumber = 0;
  int64_t Total1 = 0;  // 8 bytes
  int64_t Total2 = 0;  // 6 bytes each from here
  int64_t Total3 = 0;
  int64_t Total4 = 0;
};

struct TFiscInfo {
  uint32_t Password = 0;
  int64_t RegistrationNumber = 0;  // 5 bytes
  int64_t TaxpayerID = 0;          // 6 bytes
  uint16_t DayNumber = 0;
  std::string Date;  // 3 raw bytes
};

struct TEJStatus {
  int64_t Total = 0;   // 5 bytes
  std::string Date;    // 3 raw bytes
  std::string Time;    // 2 raw bytes
  std::string Number;  // 4 raw bytes
  int64_t Code = 0;    // 5 bytes
  std::array<int, 7> Flags{};
};

// A record callers may keep in the device and read back; the device never looks inside.
struct TRecFormatItem {
  int32_t Value = 0;
  std::string Text;
};

struct TDeviceTables {
  int32_t Value = 0;
  std::array<TRecFormatItem, 17> RecFormatTable{};
};

}  // namespace fiscal::device
