// The arctangent of the software format (arctangent.h): double-double on a table of atan(k/64).

#include "network/arctangent.h"

#include <cmath>
#include <limits>

#include "network/double_double.h"

namespace lf {

namespace {

// Evaluates the two-argument arctangent in double-double and rounds it to the software extended
// format or to binary64. Both entry points settle NaNs, infinities and zeros first, then work on
// magnitudes, dividing the smaller by the larger so that the quotient handed to atan_unit stays
// within 0..1. That helper adds a short series to the nearest entry of the arctangent table. The
// callers then undo the folding in a fixed order: the complement to pi/2, the reflection for a
// negative x, the sign of y. Nothing is shared but constants.
constexpr Dd kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
// Dividing both parts by a power of two is exact, so pi/2 and pi/4 are as accurate as kPi.
constexpr Dd kHalfPi{kPi.hi / 2, kPi.lo / 2};
constexpr Dd kQuarterPi{kPi.hi / 4, kPi.lo / 4};

// atan(k/64), k = 0..64, to about 106 bits as hi + lo.
// clang-format off
constexpr Dd kAtanTable[65] = {
  {0x0.0p+0, 0x0.0p+0},  // 0/64
  {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},  // 1/64
  {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},  // 2/64
  {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},  // 3/64
  {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},  // 4/64
  {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},  // 5/64
  {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},  // 6/64
  {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},  // 7/64
  {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},  // 8/64
  {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},  // 9/64
  {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},  // 10/64
  {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},  // 11/64
  {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},  // 12/64
  {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},  // 13/64
  {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},  // 14/64
  {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},  // 15/64
  {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},  // 16/64
  {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},  // 17/64
  {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},  // 18/64
  {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},  // 19/64
  {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},  // 20/64
  {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},  // 21/64
  {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},  // 22/64
  {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},  // 23/64
  {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},  // 24/64
  {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},  // 25/64
  {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},  // 26/64
  {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},  // 27/64
  {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},  // 28/64
  {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},  // 29/64
  {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},  // 30/64
  {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},  // 31/64
  {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},  // 32/64
  {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},  // 33/64
  {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},  // 34/64
  {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},  // 35/64
  {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},  // 36/64
  {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},  // 37/64
  {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},  // 38/64
  {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},  // 39/64
  {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},  // 40/64
  {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},  // 41/64
  {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},  // 42/64
  {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},  // 43/64
  {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},  // 44/64
  {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},  // 45/64
  {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},  // 46/64
  {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},  // 47/64
  {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},  // 48/64
  {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},  // 49/64
  {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},  // 50/64
  {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},  // 51/64
  {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},  // 52/64
  {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},  // 53/64
  {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},  // 54/64
  {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},  // 55/64
  {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},  // 56/64
  {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},  // 57/64
  {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},  // 58/64
  {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},  // 59/64
  {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},  // 60/64
  {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},  // 61/64
  {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},  // 62/64
  {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},  // 63/64
  {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},  // 64/64
};
// clang-format on

// atan(t) for 0 <= t <= 1:
//   c = k/64 nearest t, u = (t - c) / (1 + t c), |u| < 2^-7
//   atan t = atan c + u (1 - u^2/3 + u^4/5 - ... - u^14/15)   (the next term is below 2^-114 u)
Dd atan_unit(Dd t) {
  // Rounds to the nearest 64th: t = 0.3 gives 19.2 + 0.5, so k = 19 and c = 0.296875. A t of 1
  // gives k = 64, which is why the table has 65 entries; a larger t would index past its end.
  const int k = static_cast<int>(t.hi * 64.0 + 0.5);
  const double c = k / 64.0;
  // Uses atan t - atan c = atan((t - c) / (1 + t c)). With t = 0.3 that is 0.003125 / 1.0890625,
  // about 0.00287. The 64ths are exact in binary64, so c needs no low part.
  const Dd u = (t - Dd{c, 0.0}) / (Dd{1.0, 0.0} + t * Dd{c, 0.0});
  const Dd z = u * u;
  // The terms below 2^-56 in binary64; the others in double-double.
  const double tail = 1.0 / 9 + z.hi * (-1.0 / 11 + z.hi * (1.0 / 13 + z.hi * (-1.0 / 15)));
  // Horner's scheme from here on. Four multiplications by z, which is below 2^-14, still follow,
  // so the binary64 rounding error of tail shrinks by 2^-56 or more.
  Dd p{tail, 0.0};
  p = Dd{-0x1.2492492492492p-3, -0x1.2492492492492p-57} + z * p;  // -1/7
  p = Dd{0x1.999999999999ap-3, -0x1.999999999999ap-57} + z * p;   // 1/5
  // The low parts matter: without this one, the error of 1/3 in binary64 would leave about 2^-70
  // relative to u, far coarser than the rest of the evaluation.
  p = Dd{-0x1.5555555555555p-2, -0x1.5555555555555p-56} + z * p;  // -1/3
  p = Dd{1.0, 0.0} + z * p;
  return kAtanTable[k] + u * p;
}

SoftExtended to_extended(Dd x) {
  return SoftExtended(x.hi) + SoftExtended(x.lo);  // both exact: one rounding of the sum
}

}  // namespace

// Floats widen exactly to binary64, and the quotient of two finite nonzero ones is at least about
// 2^-277, so this version divides without the scaling that atan2_binary64 needs.
SoftExtended atan2_extended(float y, float x) {
  const SoftExtended ey(y), ex(x);
  if (ey.is_nan() || ex.is_nan()) {
    // fpatan keeps a NaN as the x87 unit does; its result never goes straight to float.
    return SoftExtended::nan_of(ey, ex).plain();
  }
  // The sign bit is read instead of comparing with zero, because -0 must count as negative: y = +0
  // with x = -0 gives pi, not 0.
  const bool y_neg = std::signbit(y), x_neg = std::signbit(x);
  const double ay = std::fabs(static_cast<double>(y)), ax = std::fabs(static_cast<double>(x));
  Dd r;
  if (std::isinf(ay)) {
    // Two infinities would divide to NaN, so their angle is fixed at the diagonal: pi/4, or 3 pi/4
    // for a negative x.
    r = std::isinf(ax) ? (x_neg ? kHalfPi + kQuarterPi : kQuarterPi) : kHalfPi;
  } else if (std::isinf(ax)) {
    r = x_neg ? kPi : Dd{0.0, 0.0};
  } else if (ay == 0.0) {
    // Tested before a zero x, so that two zeros give 0 or pi by the sign of x instead of pi/2.
    r = x_neg ? kPi : Dd{0.0, 0.0};
  } else if (ax == 0.0) {
    r = kHalfPi;
  } else {
    // For y = -3, x = 1 the second form gives pi/2 - atan(1/3), about 1.249, and the sign of y
    // then makes it -1.249. For y = 1, x = -2 the first gives 0.4636, which the reflection turns
    // into 2.678.
    r = ay <= ax ? atan_unit(Dd{ay, 0.0} / Dd{ax, 0.0})
                 : kHalfPi - atan_unit(Dd{ax, 0.0} / Dd{ay, 0.0});
    if (x_neg)
      r = kPi - r;
  }
  // Comes after the reflection: negating first would turn pi - r into pi + r.
  if (y_neg)
    r = -r;
  return to_extended(r);
}

// Follows the same steps as atan2_extended, but the exponent range of doubles calls for two extra
// branches for very unequal operands and a scaling of the rest.
double atan2_binary64(double y, double x) {
  if (std::isnan(y) || std::isnan(x))
    return std::numeric_limits<double>::quiet_NaN();
  const bool y_neg = std::signbit(y), x_neg = std::signbit(x);
  const double ay = std::fabs(y), ax = std::fabs(x);
  Dd r;
  if (std::isinf(ay)) {
    r = std::isinf(ax) ? (x_neg ? kHalfPi + kQuarterPi : kQuarterPi) : kHalfPi;
  } else if (std::isinf(ax) || ay == 0.0) {
    r = x_neg ? kPi : Dd{0.0, 0.0};
  } else if (ax == 0.0) {
    r = kHalfPi;
  } else if (ay <= ax * 0x1p-60) {
    // atan t = t to binary64 here; the double-double quotient could underflow in its product.
    r = x_neg ? kPi : Dd{ay / ax, 0.0};
  } else if (ax <= ay * 0x1p-60) {
    // The angle is within 2^-60 of pi/2 on either side, too little to change the rounded result,
    // so the sign of x is not consulted.
    r = kHalfPi;
  } else {
    // Within 2^60 of each other: a common power of two keeps Dekker's products in range.
    const double scale = ax > 0x1p900 || ay > 0x1p900     ? 0x1p-512
                         : ax < 0x1p-900 || ay < 0x1p-900 ? 0x1p512
                                                          : 1.0;
    // The scaling is exact and leaves the quotient unchanged: 2^1000 and 2^990 become 2^488 and
    // 2^478. Since the operands are within 2^60 of each other, one factor suits both.
    const Dd sy{ay * scale, 0.0}, sx{ax * scale, 0.0};
    r = ay <= ax ? atan_unit(sy / sx) : kHalfPi - atan_unit(sx / sy);
    if (x_neg)
      r = kPi - r;
  }
  // hi is the sum rounded to nearest.
  return y_neg ? -r.hi : r.hi;
}

}  // namespace lf
