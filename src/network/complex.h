#pragma once
// The one complex value type of the calculation.
//
// Every operation widens its 32-bit parts exactly to the extended format, carries each real
// operation there (rounded to nearest), and rounds each part of the result once to 32 bits.
// A real operand is written as the complex value (x, +0); there are no mixed shortcuts.

#include <cmath>

#include "network/numeric.h"

namespace lf {

/// A pair of 32-bit floats: real part, imaginary part. Zero-initialised to (+0, +0).
struct Complex {
  real re = 0.0f;
  real im = 0.0f;

  friend bool operator==(const Complex&, const Complex&) = default;
};

/// z + w = (a + c, b + d)
[[nodiscard]] inline Complex operator+(Complex z, Complex w) {
  const extended a = z.re, b = z.im, c = w.re, d = w.im;
  return {static_cast<real>(a + c), static_cast<real>(b + d)};
}

/// z - w = (a - c, b - d)
[[nodiscard]] inline Complex operator-(Complex z, Complex w) {
  const extended a = z.re, b = z.im, c = w.re, d = w.im;
  return {static_cast<real>(a - c), static_cast<real>(b - d)};
}

/// z * w = (a*c - b*d, a*d + b*c); the four products are exact in the extended format.
[[nodiscard]] inline Complex operator*(Complex z, Complex w) {
  const extended a = z.re, b = z.im, c = w.re, d = w.im;
  const extended ac = a * c, bd = b * d, ad = a * d, bc = b * c;
  return {static_cast<real>(ac - bd), static_cast<real>(ad + bc)};
}

/// z / w by Smith's method. The ratio, denominator and numerators stay extended; only the two
/// final quotients are rounded to 32 bits.
///   |d| > |c|:  r = c/d, t = d + c*r, ((a*r + b)/t, (b*r - a)/t)
///   otherwise:  r = d/c, t = c + d*r, ((a + b*r)/t, (b - a*r)/t)
/// The comparison is false when a part of w is NaN, so NaN divisors take the second form;
/// (1, +0) / (0, 0) gives (NaN, NaN).
[[nodiscard]] inline Complex operator/(Complex z, Complex w) {
  const extended a = z.re, b = z.im, c = w.re, d = w.im;
  if (std::fabs(d) > std::fabs(c)) {
    const extended r = c / d;
    const extended cr = c * r;
    const extended t = d + cr;
    const extended ar = a * r;
    const extended br = b * r;
    const extended num_re = ar + b;
    const extended num_im = br - a;
    return {static_cast<real>(num_re / t), static_cast<real>(num_im / t)};
  }
  const extended r = d / c;
  const extended dr = d * r;
  const extended t = c + dr;
  const extended br = b * r;
  const extended ar = a * r;
  const extended num_re = a + br;
  const extended num_im = b - ar;
  return {static_cast<real>(num_re / t), static_cast<real>(num_im / t)};
}

/// conj(z) = (a, -b); exact, flips only the sign bit.
[[nodiscard]] inline Complex conj(Complex z) {
  return {z.re, -z.im};
}

/// |z|: both parts widened exactly to binary64, the library hypotenuse, rounded to 32 bits.
[[nodiscard]] inline real cabs(Complex z) {
  return static_cast<real>(std::hypot(static_cast<double>(z.re), static_cast<double>(z.im)));
}

/// The real operand x as a complex operand: (x, +0).
[[nodiscard]] inline Complex as_complex(real x) {
  return {x, 0.0f};
}

}  // namespace lf
