#pragma once
// A number with a fixed count of decimals, as the report lays out its fields and as the tables
// and the picture repeat them.

#include <cstdio>
#include <string>

namespace lf::exporter {

/// `value` with `decimals` decimals, rounded as printf's %.*f does ("-0.0000" keeps its sign).
inline std::string fixed(double value, int decimals) {
  char text[64];
  const int size = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return std::string(text, size > 0 && size < static_cast<int>(sizeof text) ? size : 0);
}

}  // namespace lf::exporter
