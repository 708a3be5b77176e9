#pragma once
// The picture's colours: a bus by its |V| against the limits, the same in the diagram and in the
// profile beside it, and the text that stays legible on it.

#include <string>

#include "export/report.h"

namespace lf::exporter {

/// The limits of |V| in pu that the picture draws and colours by.
inline constexpr double kVoltageLow = 0.95, kVoltageHigh = 1.05;

struct Rgb {
  int r, g, b;
};

/// The colour of a voltage magnitude: greens within the limits, deepening blues below 0.95 and
/// reds above 1.05 (darkest 0.05 pu beyond the limit), grey when unknown.
Rgb voltage_colour(const Value& vm);

/// "#rrggbb".
std::string hex(Rgb c);

/// "#ffffff" on a dark colour, "#000000" on a light one.
std::string text_colour_on(Rgb c);

}  // namespace lf::exporter
