#pragma once
// The shortcuts of the software format's complex operations (network/complex.h) and the error
// bounds that prove them.

#include <bit>
#include <cmath>
#include <cstdint>

namespace lf {

namespace soft_route {

// Binary64 routes of the software format's complex operations: each gives the bits of the
// integer path where its condition holds (false otherwise, and the caller takes that path).
// Finite floats widened to binary64 neither overflow nor underflow in these few operations.

// Whether every value within `margin` units in the last place of x rounds to float as x does: x
// in float's normal range, at least that far from a halfway point between two floats (the low 29
// of binary64's 52 fraction bits lie below float's last). A halfway point is a 25-bit value, so
// one other than x is at least a unit of x away. The overflow threshold is such a point.
inline bool rounds_as(double x, std::uint64_t margin) {
  const auto u = std::bit_cast<std::uint64_t>(x);
  // The exponent field (without the sign) from 1023 - 126 to 1023 + 127, as one comparison
  constexpr std::uint64_t kLeastNormalFloat = std::uint64_t{1023 - 126} << 53;
  const bool normal = (u << 1) - kLeastNormalFloat < std::uint64_t{254} << 53;
  const std::uint64_t below = u & ((std::uint64_t{1} << 29) - 1);
  // |below - 2^28| > margin, as one comparison of the wrapped difference
  return normal && below - (std::uint64_t{1} << 28) + margin > 2 * margin;
}

// p + q (or p - q) of the extended format, rounded to float, for products of floats (exact in
// binary64 as in the extended format). Their binary64 sum s: where s is at or above float's least
// normal and its low 28 fraction bits are not all 0 (so that s is neither a float nor a halfway
// point between two, whose low 29 bits are 0 or 2^28), the exact sum and its extended rounding
// lie within half a unit of s plus 2^-64 of it, short of the unit that parts s from a halfway
// point; above float's range all of them round to an infinity. A zero s (frequent: the matrices
// are sparse) is exact, as a binary64 sum that rounds to zero is. Elsewhere, where the two-sum
// error is 0, s is the exact sum and its float the one rounding. An infinity or a NaN (an
// operand's payload from a float, or the default NaN) has those 28 bits 0 and a NaN error.
template <bool kDifference>
inline bool product_sum(double p, double q, float& out) {
  const double s = kDifference ? p - q : p + q;
  const auto bits = std::bit_cast<std::uint64_t>(s);
  const std::uint64_t magnitude = bits << 1;  // the sign dropped
  constexpr std::uint64_t kLeastNormalFloat = std::uint64_t{1023 - 126} << 53;
  if (magnitude != 0 &&
      !(magnitude >= kLeastNormalFloat && (bits & ((std::uint64_t{1} << 28) - 1)) != 0)) {
    const double addend = kDifference ? -q : q;
    const double qq = s - p;
    const double e = (p - (s - qq)) + (addend - qq);
    if (e != 0.0)
      return false;
  }
  out = static_cast<float>(s);
  return true;
}

// One part of Smith's quotient, num / t rounded to float, num = x + y (or x - y), from their
// binary64 forms: the extended chain's values differ from them by at most 3.1 units of 2^-53 of
// t, and of |x| + |y| for num (r, the products and the sum each carry one binary64 and one
// extended rounding). With |x| + |y| at most 2^15 |num| (less than 15 bits cancelled), the
// extended quotient is within 2^-36.4 of num / t, below 2^17 units of it: 2^18 units from a
// halfway point, it rounds to the same float. A zero num (x = y = 0 here), a NaN or an infinity
// leaves num / t no normal float.
template <bool kDifference>
inline bool quotient_part(double x, double y, double t, float& out) {
  const double num = kDifference ? x - y : x + y;
  if (!(std::fabs(x) + std::fabs(y) <= 0x1p15 * std::fabs(num)))
    return false;
  const double q = num / t;
  if (!rounds_as(q, std::uint64_t{1} << 18))
    return false;
  out = static_cast<float>(q);
  return true;
}

// Smith's quotient in binary64, each part as quotient_part allows.
inline bool quotient(float a, float b, float c, float d, bool d_larger, float& re, float& im) {
  const double da = static_cast<double>(a), db = static_cast<double>(b),
               dc = static_cast<double>(c), dd = static_cast<double>(d);
  if (d_larger) {
    const double r = dc / dd;
    const double t = dd + dc * r;
    return quotient_part<false>(da * r, db, t, re) && quotient_part<true>(db * r, da, t, im);
  }
  const double r = dd / dc;
  const double t = dc + dd * r;
  return quotient_part<false>(da, db * r, t, re) && quotient_part<true>(db, da * r, t, im);
}

}  // namespace soft_route

}  // namespace lf
