#pragma once
// A number with a fixed count of decimals, as the report lays out its fields and as the tables
// and the picture repeat them.

#include <charconv>
#include <cstddef>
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

}  // namespace lf::exporter
