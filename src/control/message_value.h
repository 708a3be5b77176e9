#pragma once
// A float written as a message's %.6e or %.6E, the same on every machine and C library.

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace lf {

/// `value` as glibc's printf writes it with "%.6e" ("1.000000e-04", "-nan", "inf"), or with
/// "%.6E" when `upper` ("-1.000000E+02", "-NAN", "INF"), by the program's own conversion: other
/// C libraries drop a NaN's sign or write a third exponent digit, and some hardware's
/// conversion to double gives the one positive NaN for every NaN (riscv64's).
inline std::string exponent_text(float value, bool upper) {
  char text[32];  // the longest, "-3.402823e+38", leaves room to spare
  char* end = text;
  if (std::isnan(value) || std::isinf(value)) {
    // Named here, the sign read from the bits: some C++ libraries write a NaN "-nan(ind)".
    if (std::signbit(value))
      *end++ = '-';
    for (const char* name = std::isnan(value) ? "nan" : "inf"; *name != '\0'; ++name)
      *end++ = *name;
  } else {
    end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                        std::chars_format::scientific, 6)
              .ptr;
  }
  std::string written(text, end);
  if (upper) {
    for (char& c : written)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return written;
}

}  // namespace lf
