#pragma once
// Decimal numbers in text: their syntax, scanned here for every reader of one, and their value as
// the nearest double, the same on every C++ library (network/nearest_binary.h).

#include <cstddef>
#include <optional>
#include <string_view>

namespace lf {

/// The decimal number that begins `text`: digits [. digits] [exponent], digits before or after
/// the point or both, the exponent e or E (and d or D where `d_exponent`, as the case language
/// writes 1d-2), a sign and digits. `length` is 0 where no digit begins it; an exponent without
/// digits sets `malformed` and ends the number where its digits should begin ("1e+").
struct DecimalScan {
  std::size_t length = 0;
  bool malformed = false;
};

namespace decimal_detail {

// The end of the digits from `at`.
inline std::size_t digits_from(std::string_view t, std::size_t at) {
  while (at < t.size() && t[at] >= '0' && t[at] <= '9')
    ++at;
  return at;
}

}  // namespace decimal_detail

// Inline: the importer scans every number of a case of a million rows with it.
[[nodiscard]] inline DecimalScan scan_decimal(std::string_view t, bool d_exponent = false) {
  std::size_t at = decimal_detail::digits_from(t, 0);
  bool any = at > 0;
  if (at < t.size() && t[at] == '.') {
    const std::size_t fraction = decimal_detail::digits_from(t, at + 1);
    any = any || fraction > at + 1;
    at = fraction;
  }
  if (!any)
    return {};
  const char e = at < t.size() ? t[at] : '\0';
  if (e == 'e' || e == 'E' || (d_exponent && (e == 'd' || e == 'D'))) {
    ++at;
    if (at < t.size() && (t[at] == '+' || t[at] == '-'))
      ++at;
    const std::size_t exponent = decimal_detail::digits_from(t, at);
    if (exponent == at)
      return {at, true};
    at = exponent;
  }
  return {at, false};
}

/// `text` whole as a double when it is [-]digits[.digits][(e|E)[+|-]digits], digits before or
/// after the point or both; nothing otherwise (no spaces, '+', hexadecimal, infinity or NaN).
/// Rounded to nearest; past the range an infinity, under it zero or a subnormal, as strtod.
[[nodiscard]] std::optional<double> decimal_double(std::string_view text);

/// The value of a text that its reader has already found in decimal_double's form.
[[nodiscard]] double nearest_double(std::string_view text);

}  // namespace lf
