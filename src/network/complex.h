#pragma once
// The one complex value type of the calculation.
//
// Every operation widens its 32-bit parts exactly to the extended format, carries each real
// operation there (rounded to nearest), and rounds each part of the result once to 32 bits.
// A real operand is written as the complex value (x, +0); there are no mixed shortcuts.

#include <cmath>
#include <type_traits>

#include "network/arctangent.h"
#include "network/hypotenuse.h"
#include "network/numeric.h"
#include "network/soft_routes.h"

namespace lf {

/// A pair of 32-bit floats: real part, imaginary part. Zero-initialised to (+0, +0).
struct Complex {
  real re = 0.0f;
  real im = 0.0f;

  friend bool operator==(const Complex&, const Complex&) = default;
};

// Each operation is a template on the extended format E, which defaults to `extended`: the
// calculation writes z + w, and the differential test instantiates long double and SoftExtended
// side by side on x86-64 (operator+<SoftExtended>(z, w)). On the software format an operation
// takes its binary64 route (network/soft_routes.h) where that holds, and else calls itself with
// kRoutes false, out of line, so that the routes need no registers saved.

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
