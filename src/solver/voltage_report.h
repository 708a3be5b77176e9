#pragma once

#include "network/numeric.h"

namespace lf {

/// Prints the sweep count k and every bus voltage as magnitude and angle on both channels.
void print_voltages(integer n, integer k);

}  // namespace lf
