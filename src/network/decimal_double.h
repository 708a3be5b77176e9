#pragma once
// A decimal number's text as the nearest double, the same on every C++ library: where the
// library has no from_chars for floating point (libc++ 19, WebAssembly's), the C library's
// strtod, which rounds as correctly, reads what the grammar below has already accepted.

#include <optional>
#include <string_view>

namespace lf {

/// `text` whole as a double when it is [-]digits[.digits][(e|E)[+|-]digits], digits before or
/// after the point or both; nothing otherwise (no spaces, '+', hexadecimal, infinity or NaN).
/// Rounded to nearest; past the range an infinity, under it zero or a subnormal, as strtod.
[[nodiscard]] std::optional<double> decimal_double(std::string_view text);

}  // namespace lf
