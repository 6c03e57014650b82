/*
 * Formats printer dates and times for debug text, and writes each into a request as three single
 * bytes. The year goes on the wire as its offset from 2000, so 2031 is sent as 31.
 */
#include "fiscal/device/date_time.h"

#include "fiscal/device/log_text.h"
#include "fiscal/protocol/bin_stream.h"

namespace fiscal::device {

namespace {
constexpr int kCentury = 2000;
}

std::string DateText(const TPrinterDate& date) {
  // %.2d pads to two digits, so day 5 prints as 05.
  return Printf("%.2d.%.2d.%.4d", date.Day, date.Month, date.Year);
}

std::string TimeText(const TPrinterTime& time) {
  return Printf("%.2d:%.2d:%.2d", time.Hour, time.Minute, time.Second);
}

void WriteDate(protocol::TBinStream& stream, const TPrinterDate& date) {
  stream.WriteByte(static_cast<uint8_t>(date.Day));
  stream.WriteByte(static_cast<uint8_t>(date.Month));
  // Only years 2000 through 2255 fit the byte.
  stream.WriteByte(static_cast<uint8_t>(date.Year - kCentury));
}

void WriteTime(protocol::TBinStream& stream, const TPrinterTime& time) {
  stream.WriteByte(static_cast<uint8_t>(time.Hour));
  stream.WriteByte(static_cast<uint8_t>(time.Minute));
  stream.WriteByte(static_cast<uint8_t>(time.Second));
}

}  // namespace fiscal::device
