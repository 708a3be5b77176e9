#pragma once
// Small helpers shared by the solver and flows tests.

#include <bit>
#include <cstdint>

#include "network/complex.h"
#include "network/numeric.h"
#include "network/storage.h"

namespace lf::test {

inline std::uint32_t bits(real x) {
  return std::bit_cast<std::uint32_t>(x);
}
inline real from_bits(std::uint32_t b) {
  return std::bit_cast<real>(b);
}
inline Complex from_bits(std::uint32_t re, std::uint32_t im) {
  return {from_bits(re), from_bits(im)};
}

/// Stores line l from bus `from` to bus `to` and makes it the last line of the network.
inline void add_line(integer l, integer from, integer to, Complex zl, Complex ysh) {
  c2.pl(l) = from;
  c2.ql(l) = to;
  c2a.zl(l) = zl;
  c2a.ysh(l) = ysh;
  c7.inte = l;
}

/// The two-bus network of the hand-computed iteration (gauss_test.cpp), its matrix given
/// directly:
///   ybus = | 2-j6   -2+j6 |
///          | -2+j6   2-j6 |
inline void set_two_bus_ybus() {
  c1.ybus(1, 1) = {2.0f, -6.0f};
  c1.ybus(2, 2) = {2.0f, -6.0f};
  c1.ybus(1, 2) = {-2.0f, 6.0f};
  c1.ybus(2, 1) = {-2.0f, 6.0f};
}

}  // namespace lf::test

#define EXPECT_COMPLEX_BITS(z, re_bits, im_bits)                                   \
  do {                                                                             \
    EXPECT_EQ(::lf::test::bits((z).re), (re_bits)) << "real part " << (z).re;      \
    EXPECT_EQ(::lf::test::bits((z).im), (im_bits)) << "imaginary part " << (z).im; \
  } while (0)
