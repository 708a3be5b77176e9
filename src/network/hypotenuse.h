#pragma once
// The hypotenuse of two floats with the bits of the x86-64 C library's, on every machine: the
// software format's |z| (network/complex.h).

namespace lf {

/// hypot(a, b) of two floats in binary64, with the bits of the x86-64 C library's.
double hypot_binary64(float a, float b);
/// hypot_binary64 rounded to float; a NaN keeps its sign and payload on every machine.
float hypot_float(float a, float b);

}  // namespace lf
