#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fiscal::device {

// The long status answer (11h), field by field; missing bytes read as 0.
struct TLongPrinterStatus {
  uint8_t OperatorNumber = 0;
  std::array<char, 2> SoftwareVersion{};
  uint16_t SoftwareBuild = 0;
  std::array<uint8_t, 3> SoftwareDate{};
  uint8_t LogicalNumber = 0;
  uint16_t DocumentNumber = 0;
  uint16_t Flags = 0;
  uint8_t Mode = 0;
  uint8_t Submode = 0;
  uint8_t PortNumber = 0;
  std::array<char, 2> FMSoftwareVersion{};
  uint16_t FMSoftwareBuild = 0;
  std::array<uint8_t, 3> FMSoftwareDate{};
  std::array<uint8_t, 3> Date{};
  std::array<uint8_t, 3> Time{};
  uint8_t FMFlags = 0;
  std::string SerialNumber;  // "%.8d", or "????????" when the printer has none
  uint16_t DayNumber = 0;
  uint16_t FMFreeRecords = 0;
  uint8_t RegistrationCount = 0;
  uint8_t FreeRegistrations = 0;
  std::string FiscalID;  // "%.12d", or "????????????"
};

TLongPrinterStatus DecodeLongStatus(std::string_view answerData);

}  // namespace fiscal::device
