// The floating-point environment of the run, fixed from a deliberately spoilt one.

#include "network/fpenv.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "network/numeric.h"
#include "network/spoilt_fpenv.h"
#include "support/bits.h"

namespace lf {
namespace {

using test::bits;
using test::spoil_environment;
using test::x87_control_word;

TEST(FpenvTest, RoundsToNearestWithoutTrappingAtFullExtendedPrecision) {
  spoil_environment();
  ASSERT_TRUE(fix_floating_point_environment());
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);

  volatile real one = 1.0f, zero = 0.0f;
  volatile real tie = 0x1p-24f, above_tie = 0x1.000002p-24f;
  EXPECT_EQ(bits(one + tie), bits(1.0f));                 // halfway, to even
  EXPECT_EQ(bits(one + above_tie), bits(0x1.000002p0f));  // just above halfway, up
  EXPECT_EQ(bits(-one - tie), bits(-1.0f));

  // No trap: an infinity and a NaN, in binary32 and in long double.
  EXPECT_EQ(bits(one / zero), bits(INFINITY));
  EXPECT_TRUE(std::isnan(zero / zero));
  volatile long double xone = 1.0L, xzero = 0.0L;
  EXPECT_TRUE(std::isinf(xone / xzero));
  EXPECT_TRUE(std::isnan(xzero / xzero));

#if defined(__x86_64__) || defined(__i386__)
  // The control word itself: 64-bit precision, to nearest, every exception masked.
  EXPECT_EQ(x87_control_word() & 0x0F3F, 0x033F);
  // The x87 unit carries all 64 significand bits, and rounds its own halfway to even.
  volatile long double last_bit = 0x1p-63L, half_last_bit = 0x1p-64L;
  EXPECT_NE(xone + last_bit, xone);
  EXPECT_EQ(xone + half_last_bit, xone);
  EXPECT_EQ(xone + last_bit + half_last_bit, xone + 0x1p-62L);
#endif
}

}  // namespace
}  // namespace lf
