#pragma once
// Numeric types of the calculation and the facts the arithmetic relies on.
//
// Nomenclature
//   real      32-bit IEEE 754 binary32: every stored quantity of the network
//   extended  64-bit significand, 15-bit exponent, round to nearest: the format in which
//             every real operation inside one complex operation is carried out. long double
//             where that is the x87 format; SoftExtended (integer arithmetic, the same bits)
//             where it is not, or when the build sets LOADFLOW_SOFT_EXTENDED

#include <cstdint>
#include <limits>

#include "network/soft_extended.h"

namespace lf {

using real = float;
#if LOADFLOW_SOFT_EXTENDED
using extended = SoftExtended;
#else
using extended = long double;
#endif
using integer = std::int32_t;

static_assert(std::numeric_limits<real>::is_iec559 && std::numeric_limits<real>::digits == 24,
              "real must be IEEE 754 binary32");
static_assert(std::numeric_limits<extended>::digits == 64,
              "extended must have a 64-bit significand (without it, configure with "
              "LOADFLOW_SOFT_EXTENDED=ON)");
static_assert(std::numeric_limits<extended>::max_exponent == 16384,
              "extended must have a 15-bit exponent");

#if defined(__FAST_MATH__) || defined(__ASSOCIATIVE_MATH__)
#error "loadflow must not be built with -ffast-math or -fassociative-math"
#endif
#if !defined(LOADFLOW_FP_CONTRACT_OFF)
#error "loadflow must be built with -ffp-contract=off (the build sets LOADFLOW_FP_CONTRACT_OFF)"
#endif
#if defined(__FMA__)
#error "loadflow must not be built for FMA instruction sets (no -march=native, no -mfma)"
#endif

}  // namespace lf
