#pragma once
// The arctangent in the software format, with the bits the x86-64 build's x87 unit gives.

#include "network/soft_extended.h"

namespace lf {

/// atan2(y, x) rounded once to the extended format, from a double-double evaluation (about 104
/// correct bits); the special cases and NaNs as the x87 unit gives them.
SoftExtended atan2_extended(float y, float x);

}  // namespace lf
