// Colours as whole sRGB components, mixed along a scale and written in hex.

#include "export/picture_colours.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace lf::exporter {

namespace {

Rgb mix(Rgb a, Rgb b, double t) {
  // Holds the end colour for voltages more than 0.05 pu beyond a limit and keeps components
  // between those of a and b.
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
          static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
          static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

// By its luma (ITU-R BT.601 weights).
bool dark(Rgb c) {
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 128;
}

}  // namespace

Rgb voltage_colour(const Value& vm) {
  // NaN has to leave here: it would fail both limit comparisons below and reach the rounding in
  // mix.
  if (!vm || !std::isfinite(*vm))
    return {189, 189, 189};
  const double v = *vm;
  // For 0.93 pu, t is 0.02 / 0.05 = 0.4, giving {98, 140, 178}.
  if (v < kVoltageLow)
    return mix({158, 202, 225}, {8, 48, 107}, (kVoltageLow - v) / 0.05);
  if (v > kVoltageHigh)
    return mix({252, 146, 114}, {165, 15, 21}, (v - kVoltageHigh) / 0.05);
  // Strongest green at 1.0 pu, fading to the palest at either limit.
  return mix({199, 233, 192}, {116, 196, 118}, 1 - std::abs(v - 1.0) / 0.05);
}

std::string hex(Rgb c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  // High four bits first: 189 is 11 and 13, hence "bd".
  for (const int part : {c.r, c.g, c.b}) {
    text += kDigits[(part >> 4) & 15];
    text += kDigits[part & 15];
  }
  return text;
}

std::string text_colour_on(Rgb c) {
  return dark(c) ? "#ffffff" : "#000000";
}

}  // namespace lf::exporter
