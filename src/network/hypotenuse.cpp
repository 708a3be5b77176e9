// The hypotenuse of two floats (hypotenuse.h).

#include "network/hypotenuse.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace lf {

namespace {

// The hypotenuse of two finite floats in the form of the x86-64 C library, which is not always
// the correctly rounded one:
//   h = sqrt(ax^2 + ay^2), then one correction by the residual, formed without a fused
//   multiply-add, split by whether ay is above h/2:
//     h <= 2 ay:  delta = h - ay, t1 = ax (2 delta - ax), t2 = (delta - 2 (ax - ay)) delta
//     otherwise:  delta = h - ax, t1 = 2 delta (ax - 2 ay), t2 = (4 delta - ay) ay + delta^2
//   h - (t1 + t2) / (2 h)
// Every step is one binary64 operation (the square root is correctly rounded everywhere), so
// every machine forms the same bits. The squares of floats are exact, and nothing of two
// floats overflows or underflows there.
double hypot_finite(float a, float b) {
  const double x = std::fabs(static_cast<double>(a)), y = std::fabs(static_cast<double>(b));
  const double ax = x < y ? y : x, ay = x < y ? x : y;
  if (ay <= ax * 0x1p-54)
    return ax + ay;
  double h = std::sqrt(ax * ax + ay * ay);
  double t1, t2;
  if (h <= 2.0 * ay) {
    const double delta = h - ay;
    t1 = ax * (2.0 * delta - ax);
    t2 = (delta - 2.0 * (ax - ay)) * delta;
  } else {
    const double delta = h - ax;
    t1 = 2.0 * delta * (ax - 2.0 * ay);
    t2 = (4.0 * delta - ay) * ay + delta * delta;
  }
  h -= (t1 + t2) / (2.0 * h);
  return h;
}

// The first NaN of the two, as a float: quiet, its sign and payload kept.
std::uint32_t first_nan(float a, float b) {
  return std::bit_cast<std::uint32_t>(std::isnan(a) ? a : b) | 0x00400000u;
}

}  // namespace

double hypot_binary64(float a, float b) {
  if (std::isinf(a) || std::isinf(b))
    return HUGE_VAL;
  if (std::isnan(a) || std::isnan(b)) {
    // Built from the bits: some machines' conversions do not keep a NaN's sign and payload.
    const std::uint32_t u = first_nan(a, b);
    return std::bit_cast<double>(std::uint64_t{u >> 31} << 63 | 0x7ff8000000000000u |
                                 std::uint64_t{u & 0x3fffffu} << 29);
  }
  return hypot_finite(a, b);
}

float hypot_float(float a, float b) {
  if (std::isinf(a) || std::isinf(b))
    return HUGE_VALF;
  if (std::isnan(a) || std::isnan(b))
    return std::bit_cast<float>(first_nan(a, b));
  return static_cast<float>(hypot_finite(a, b));
}

}  // namespace lf
