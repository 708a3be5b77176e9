#pragma once

#include "network/numeric.h"

namespace lf {

/// Solves the bus voltages by simultaneous Gauss sweeps until the convergence measure is no
/// greater than tol, prints the voltage report and halts at pause point 3.
void gauss(integer& n, real& tol, integer& icom);

}  // namespace lf
