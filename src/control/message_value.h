#pragma once
// A float widened to double for a message, and written as a message's %.6e or %.6E.

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace lf {

/// `value` as a double, a NaN with its own sign: some hardware's conversion (riscv64's) gives the
/// one positive NaN for every NaN, so a NaN is built from the float's bits instead.
inline double widened_for_message(float value) {
  if (!std::isnan(value))
    return static_cast<double>(value);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  // Sign, the all-ones exponent, and the float's 23 fraction bits at the top of the double's 52.
  const std::uint64_t sign = static_cast<std::uint64_t>(bits >> 31) << 63;
  const std::uint64_t fraction = static_cast<std::uint64_t>(bits & 0x7fffffu) << 29;
  return std::bit_cast<double>(sign | 0x7ff0000000000000u | fraction);
}

/// `value` as glibc's printf writes it with "%.6e" ("1.000000e-04", "-nan", "inf"), or with
/// "%.6E" when `upper` ("-1.000000E+02", "-NAN", "INF"), by the program's own conversion: other
/// C libraries drop a NaN's sign or write a third exponent digit.
inline std::string exponent_text(float value, bool upper) {
  char text[32];  // the longest, "-3.402823e+38", leaves room to spare
  const std::to_chars_result end = std::to_chars(
      text, text + sizeof text, widened_for_message(value), std::chars_format::scientific, 6);
  std::string written(text, end.ptr);
  if (upper) {
    for (char& c : written)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return written;
}

}  // namespace lf
