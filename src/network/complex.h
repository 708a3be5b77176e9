#pragma once
// The one complex value type of the calculation.
//
// Every operation widens its 32-bit parts exactly to the extended format, carries each real
// operation there (rounded to nearest), and rounds each part of the result once to 32 bits.
// A real operand is written as the complex value (x, +0); there are no mixed shortcuts.

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "network/numeric.h"
#include "network/soft_extended.h"

namespace lf {

/// A pair of 32-bit floats: real part, imaginary part. Zero-initialised to (+0, +0).
struct Complex {
  real re = 0.0f;
  real im = 0.0f;

  friend bool operator==(const Complex&, const Complex&) = default;
};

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

// Each operation is a template on the extended format E, which defaults to `extended`: the
// calculation writes z + w, and the differential test instantiates long double and SoftExtended
// side by side on x86-64 (operator+<SoftExtended>(z, w)). On the software format an operation
// takes its binary64 route where that holds, and else calls itself with kRoutes false, out of
// line, so that the routes need no registers saved.

template <Complex (*F)(Complex, Complex)>
[[nodiscard, gnu::noinline]] Complex out_of_line(Complex z, Complex w) {
  return F(z, w);
}

/// z + w = (a + c, b + d)
template <class E = extended, bool kRoutes = true>
[[nodiscard]] inline Complex operator+(Complex z, Complex w) {
  if constexpr (kRoutes && !std::is_same_v<E, long double>) {
    // The extended format has more than 2 * 24 + 2 bits, so a float sum rounded there first
    // rounds to float as in one step: the float sum is the result, NaNs aside.
    const Complex s{z.re + w.re, z.im + w.im};
    if (!std::isnan(s.re) && !std::isnan(s.im)) [[likely]]
      return s;
    constexpr Complex (*integer_path)(Complex, Complex) = operator+<E, false>;
    return out_of_line<integer_path>(z, w);
  }
  const E a = z.re, b = z.im, c = w.re, d = w.im;
  return {static_cast<real>(a + c), static_cast<real>(b + d)};
}

/// z - w = (a - c, b - d)
template <class E = extended, bool kRoutes = true>
[[nodiscard]] inline Complex operator-(Complex z, Complex w) {
  if constexpr (kRoutes && !std::is_same_v<E, long double>) {
    const Complex s{z.re - w.re, z.im - w.im};  // as the sum
    if (!std::isnan(s.re) && !std::isnan(s.im)) [[likely]]
      return s;
    constexpr Complex (*integer_path)(Complex, Complex) = operator-<E, false>;
    return out_of_line<integer_path>(z, w);
  }
  const E a = z.re, b = z.im, c = w.re, d = w.im;
  return {static_cast<real>(a - c), static_cast<real>(b - d)};
}

/// z * w = (a*c - b*d, a*d + b*c); the four products are exact in the extended format.
template <class E = extended, bool kRoutes = true>
[[nodiscard]] inline Complex operator*(Complex z, Complex w) {
  if constexpr (kRoutes && !std::is_same_v<E, long double>) {
    float re, im;
    const double a = static_cast<double>(z.re), b = static_cast<double>(z.im),
                 c = static_cast<double>(w.re), d = static_cast<double>(w.im);
    if (soft_route::product_sum<true>(a * c, b * d, re) &&
        soft_route::product_sum<false>(a * d, b * c, im)) [[likely]]
      return {re, im};
    constexpr Complex (*integer_path)(Complex, Complex) = operator*<E, false>;
    return out_of_line<integer_path>(z, w);
  }
  const E a = z.re, b = z.im, c = w.re, d = w.im;
  const E ac = a * c, bd = b * d, ad = a * d, bc = b * c;
  return {static_cast<real>(ac - bd), static_cast<real>(ad + bc)};
}

/// z / w by Smith's method. The ratio, denominator and numerators stay extended; only the two
/// final quotients are rounded to 32 bits.
///   |d| > |c|:  r = c/d, t = d + c*r, ((a*r + b)/t, (b*r - a)/t)
///   otherwise:  r = d/c, t = c + d*r, ((a + b*r)/t, (b - a*r)/t)
/// The comparison is false when a part of w is NaN, so NaN divisors take the second form;
/// (1, +0) / (0, 0) gives (NaN, NaN).
template <class E = extended, bool kRoutes = true>
[[nodiscard]] inline Complex operator/(Complex z, Complex w) {
  using std::fabs;
  if constexpr (kRoutes && !std::is_same_v<E, long double>) {
    Complex q;
    if (soft_route::quotient(z.re, z.im, w.re, w.im, std::fabs(w.im) > std::fabs(w.re), q.re, q.im))
        [[likely]]
      return q;
    constexpr Complex (*integer_path)(Complex, Complex) = operator/<E, false>;
    return out_of_line<integer_path>(z, w);
  }
  const E a = z.re, b = z.im, c = w.re, d = w.im;
  if (fabs(d) > fabs(c)) {
    const E r = c / d;
    const E cr = c * r;
    const E t = d + cr;
    const E ar = a * r;
    const E br = b * r;
    const E num_re = ar + b;
    const E num_im = br - a;
    return {static_cast<real>(num_re / t), static_cast<real>(num_im / t)};
  }
  const E r = d / c;
  const E dr = d * r;
  const E t = c + dr;
  const E br = b * r;
  const E ar = a * r;
  const E num_re = a + br;
  const E num_im = b - ar;
  return {static_cast<real>(num_re / t), static_cast<real>(num_im / t)};
}

/// conj(z) = (a, -b); exact, flips only the sign bit.
[[nodiscard]] inline Complex conj(Complex z) {
  return {z.re, -z.im};
}

/// |z|: both parts widened exactly to binary64, their hypotenuse there, rounded to 32 bits.
/// The hardware build takes the C library's; the software one carries the x86-64 library's form
/// of it (hypot_float), whose bits no other machine's library need give.
template <class E = extended>
[[nodiscard]] inline real cabs(Complex z) {
  if constexpr (std::is_same_v<E, long double>)
    return static_cast<real>(std::hypot(static_cast<double>(z.re), static_cast<double>(z.im)));
  else
    return hypot_float(z.re, z.im);
}

/// The angle of z in degrees: atan2(Im z, Re z) in the extended format, multiplied there by
/// `per_radian`, rounded once to 32 bits.
template <class E = extended>
[[nodiscard]] inline real degrees(Complex z, real per_radian) {
  E radians;
  if constexpr (std::is_same_v<E, long double>)
    radians = std::atan2(static_cast<long double>(z.im), static_cast<long double>(z.re));
  else
    radians = atan2_extended(z.im, z.re);
  return static_cast<real>(radians * static_cast<E>(per_radian));
}

/// The real operand x as a complex operand: (x, +0).
[[nodiscard]] inline Complex as_complex(real x) {
  return {x, 0.0f};
}

}  // namespace lf
