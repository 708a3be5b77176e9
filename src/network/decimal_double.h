#pragma once
// A decimal number's text, checked against the grammar below, as the nearest double, the same
// on every C++ library (network/nearest_binary.h).

#include <optional>
#include <string_view>

namespace lf {

/// `text` whole as a double when it is [-]digits[.digits][(e|E)[+|-]digits], digits before or
/// after the point or both; nothing otherwise (no spaces, '+', hexadecimal, infinity or NaN).
/// Rounded to nearest; past the range an infinity, under it zero or a subnormal, as strtod.
[[nodiscard]] std::optional<double> decimal_double(std::string_view text);

}  // namespace lf
