/*
 * Moves values between real and its 32-bit pattern with bit_cast, so that a comparison tells -0
 * from +0 and can match a NaN, which == on floats cannot.
 */
#pragma once
// Single-precision values by their bit patterns, for results compared bit for bit.

#include <bit>
#include <cstdint>

#include "network/complex.h"
#include "network/numeric.h"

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

}  // namespace lf::test

// The macro text repeats z four times, so pass an expression without side effects.
#define EXPECT_COMPLEX_BITS(z, re_bits, im_bits)                                   \
  do {                                                                             \
    EXPECT_EQ(::lf::test::bits((z).re), (re_bits)) << "real part " << (z).re;      \
    EXPECT_EQ(::lf::test::bits((z).im), (im_bits)) << "imaginary part " << (z).im; \
  } while (0)
