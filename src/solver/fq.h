#pragma once

#include "network/complex.h"
#include "network/numeric.h"
#include "network/storage.h"

namespace lf {

/// Sets qrk(io) to the reactive power injected at bus io for the voltages v.
void fq(integer& io, integer& n, const Array1<Complex, kMaxBus>& v);

}  // namespace lf
