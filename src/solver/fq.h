#pragma once
// The reactive power injected at a regulated bus.
//
// Nomenclature
//   io        the bus
//   v         the bus voltages to use (gauss passes vo, the voltages at the start of a sweep)
//   qrk(io)   -Im( sum_k (ybus(io,k) * v(k)) * conj(v(io)) )                    [pu]

#include "network/complex.h"
#include "network/numeric.h"
#include "network/storage.h"

namespace lf {

/// Sets qrk(io) to the reactive power injected at bus io for the voltages v. Nothing else
/// changes.
void fq(integer& io, integer& n, const Array1<Complex, kMaxBus>& v);

}  // namespace lf
