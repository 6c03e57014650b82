#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace payment::core {

// Money as a count of 1/10000 of a rouble, the fixed point of the fiscal driver's currency.
using TCurrency = int64_t;
inline constexpr TCurrency kCurrencyScale = 10000;

// Numbers are read and written with "." here, whatever locale the host runs under.

// "100", "97.5", " 30000.00 "; more than four decimals are rounded, ties to even. None for any
// other text or a value outside the currency's range.
std::optional<TCurrency> ParseCurrency(std::string_view text);
// Two decimals, as "%.2f" prints them: 975000 gives "97.50".
std::string FormatCurrency(TCurrency value);
// A decimal number with "." or "," before its fraction; none for other text.
std::optional<double> ParseDecimal(std::string_view text);
// The shortest text of up to 15 significant digits that reads back as the value: 0, 2.5, 12.75.
std::string FormatDecimal(double value);
// Two decimals of a double, as "%.2f" prints them.
std::string FormatFixed2(double value);
// The nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double value);

}  // namespace payment::core
