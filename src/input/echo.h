#pragma once

#include "network/numeric.h"

namespace lf {

/// Prints the line table (heading with inte, one row per line) on both channels.
void print_line_table();

/// Prints the bus table heading and one row per bus on both channels; after each bus's rows its
/// powers sg and sc are converted from MVA to per unit of pbase.
void print_bus_table(integer n);

/// Converts the powers sg(bus) and sc(bus) from MVA to per unit of pbase.
void per_unit(integer bus);

}  // namespace lf
