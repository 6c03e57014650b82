#pragma once

#include <cstdint>
#include <string>

#include "common/win1251.h"
#include "fiscal/protocol/byte_utils.h"

namespace emulator_test {

// Command data as a host builds it: code, password, then the fields.
class TCommand : public std::string {
 public:
  explicit TCommand(uint8_t code) { Byte(code); }
  TCommand(uint8_t code, uint32_t password) : TCommand(code) { Int(4, password); }

  TCommand& Byte(uint8_t value) { return Int(1, value); }
  TCommand& Int(int count, int64_t value) {
    append(fiscal::protocol::IntToBin(value, count));
    return *this;
  }
  // A UTF-8 text as a Windows-1251 field of size bytes, zero-padded.
  TCommand& Text(const std::string& utf8, size_t size = 40) {
    std::string bytes = common::Utf8ToWin1251(utf8);
    bytes.resize(size, '\0');
    return Raw(bytes);
  }
  TCommand& Raw(const std::string& bytes) {
    append(bytes);
    return *this;
  }
};

constexpr uint32_t kAdmin = 30;
// A model number no known model has: its paper takes 40 characters a line.
constexpr int kFortyColumnModel = 100;

// A registration: quantity in thousandths, price in kopecks, department, four taxes, text.
inline std::string Item(uint8_t code, int64_t quantity, int64_t price, uint8_t department = 1,
                        const std::string& text = "") {
  return TCommand(code, kAdmin)
      .Int(5, quantity)
      .Int(5, price)
      .Byte(department)
      .Int(4, 0)
      .Text(text);
}

// Receipt close with four payments and a discount in hundredths of a percent.
inline std::string Close(int64_t cash, int64_t type2 = 0, int64_t type3 = 0, int64_t type4 = 0,
                         uint16_t discount = 0) {
  return TCommand(0x85, kAdmin)
      .Int(5, cash)
      .Int(5, type2)
      .Int(5, type3)
      .Int(5, type4)
      .Int(2, discount)
      .Int(4, 0)
      .Text("");
}

inline std::string Open(uint8_t type) { return TCommand(0x8D, kAdmin).Byte(type); }
inline std::string Amount(uint8_t code, int64_t amount) {
  return TCommand(code, kAdmin).Int(5, amount).Int(4, 0).Text("");
}
inline std::string CashMove(uint8_t code, int64_t amount) {
  return TCommand(code, kAdmin).Int(5, amount);
}
inline std::string Simple(uint8_t code) { return TCommand(code, kAdmin); }

}  // namespace emulator_test
