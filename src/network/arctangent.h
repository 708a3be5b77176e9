#pragma once
// The arctangent in the software format, with the bits the x86-64 build's x87 unit gives, and
// in binary64 with the same bits on every machine.

#include "network/soft_extended.h"

namespace lf {

/// atan2(y, x) rounded once to the extended format, from a double-double evaluation (about 104
/// correct bits); the special cases and NaNs as the x87 unit gives them.
SoftExtended atan2_extended(float y, float x);

/// atan2(y, x) of two doubles in binary64, from the same double-double evaluation: the same bits
/// on every machine, whatever its C library's atan2 gives. The signed zeros and infinities as
/// atan2's; a NaN operand gives the default quiet NaN.
double atan2_binary64(double y, double x);

}  // namespace lf
