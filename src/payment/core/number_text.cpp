/*
 * Converts between text and numbers using "." and no locale. Currency text is read digit by digit
 * into integer 1/10000 units, so no binary rounding enters it. Doubles are read with from_chars
 * and written with to_chars. RoundHalfEven supplies the ties-to-even rule that commission amounts
 * use.
 */
#include "payment/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

namespace payment::core {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<TCurrency> ParseCurrency(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // "", "-" and "." are rejected; ".5" and "5." are accepted.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // Checked after every digit, so units * 10 + digit and the later scaling plus fraction stay
  // within int64.
  constexpr TCurrency kMaxWhole = std::numeric_limits<TCurrency>::max() / kCurrencyScale - 1;
  TCurrency units = 0;
  for (char c : whole) {
    if (!IsDigit(c)) return std::nullopt;
    units = units * 10 + (c - '0');
    if (units > kMaxWhole) return std::nullopt;
  }
  units *= kCurrencyScale;
  TCurrency scale = kCurrencyScale;
  int roundDigit = -1;  // the fifth decimal, which rounds
  bool beyond = false;  // a non-zero digit after the fifth
  for (char c : fraction) {
    if (!IsDigit(c)) return std::nullopt;
    // The first four decimals add 1000, 100, 10 and 1. For "97.5": 97 becomes 970000, then '5'
    // adds 5000, giving 975000.
    if (scale > 1) {
      scale /= 10;
      units += (c - '0') * scale;
    } else if (roundDigit < 0) {
      roundDigit = c - '0';
    } else if (c != '0') {
      beyond = true;
    }
  }
  // For "0.00005": units 0 is even, so it stays 0. "0.00015" gives 1, which is odd, so it becomes
  // 2. "0.000051" has a non-zero digit beyond the fifth, so it rounds up to 1.
  if (roundDigit > 5 || (roundDigit == 5 && (beyond || units % 2 != 0))) ++units;
  // The sign is applied after rounding, so ties behave the same for negative values.
  return negative ? -units : units;
}

std::string FormatCurrency(TCurrency value) {
  const bool negative = value < 0;
  // Hundredths, a half rounded away from zero.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // 975000 gives (975000 + 50) / 100 = 9750, then "97" and "50". 12345 gives 123, which prints as
  // "1.23".
  magnitude = (magnitude + 50) / 100;
  std::string cents = std::to_string(magnitude % 100);
  if (cents.size() < 2) cents.insert(0, "0");
  // A value that rounds to zero prints "0.00" with no minus: -40 gives magnitude 0.
  return (negative && magnitude != 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

std::optional<double> ParseDecimal(std::string_view text) {
  std::string normal(Trim(text));
  if (normal.empty()) return std::nullopt;
  for (char& c : normal) {
    // Only digits, signs and points get through, so "nan", "inf" and exponents are refused before
    // from_chars.
    if (c == ',')
      c = '.';
    else if (c != '.' && c != '-' && c != '+' && !IsDigit(c))
      return std::nullopt;  // no "nan"
  }
  const char* begin = normal.data();
  // from_chars does not take a leading '+', so it is skipped here.
  if (*begin == '+') ++begin;
  double value = 0;
  const auto [end, error] = std::from_chars(begin, normal.data() + normal.size(), value);
  // Text left over, as in "1.2.3", makes the whole input invalid.
  if (error != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
  return value;
}

std::string FormatDecimal(double value) {
  // Fifteen significant digits, and never an exponent, which the reader (and other programs
  // reading the file) would not take: a tiny value is written out in full.
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  if (text.find('e') == std::string::npos) return text;
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  // 14 - magnitude decimals keep 15 significant digits: 1.5e-7 gets 21 decimals, while 1e20 is
  // clamped to 0. The bound of 340 reaches the smallest subnormals within the 400-byte buffer.
  const int decimals = std::clamp(14 - magnitude, 0, 340);
  const auto fixed =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (fixed.ec != std::errc()) return "0";
  text.assign(buffer, fixed.ptr);
  if (text.find('.') != std::string::npos) {
    // "0.000000150000000000000" is trimmed to "0.00000015". A value with no fraction left loses
    // its point too.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string FormatFixed2(double value) {
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return error == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

double RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double rest = value - floor;
  if (rest > 0.5) return floor + 1;
  if (rest < 0.5) return floor;
  // 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, fmod gives -1, so the result is -2.
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace payment::core
