#pragma once
// A number with a fixed count of decimals, as the report lays out its fields and as the tables
// and the picture repeat them.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

namespace lf::exporter {

/// `value` with `decimals` (0 or more) decimals, rounded as printf's %.*f does ("-0.0000" keeps
/// its sign, NaN is "nan"), however long: 1e300 gives its 301 digits and the decimals, never a
/// cut or an empty text.
inline std::string fixed(double value, int decimals) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (ec == std::errc())
    return std::string(text, end);
  // A sign, at most 309 digits before the point, the point and the decimals.
  std::string whole(312 + static_cast<std::size_t>(decimals), '\0');
  const auto wrote = std::to_chars(whole.data(), whole.data() + whole.size(), value,
                                   std::chars_format::fixed, decimals);
  whole.resize(static_cast<std::size_t>(wrote.ptr - whole.data()));
  return whole;
}

/// A number of the report as the picture labels it, with its unit: fixed(value, decimals) and
/// the unit, "?" and the unit when the report has no number there, "NaN", "+inf" or "-inf" for
/// what is not finite. value_text(0.99003, 5, " pu") -> "0.99003 pu".
inline std::string value_text(const std::optional<double>& value, int decimals,
                              const char* unit = "") {
  if (!value)
    return std::string("?") + unit;
  if (std::isnan(*value))
    return std::string("NaN") + unit;
  if (std::isinf(*value))
    return std::string(*value > 0 ? "+inf" : "-inf") + unit;
  return fixed(*value, decimals) + unit;
}

}  // namespace lf::exporter
