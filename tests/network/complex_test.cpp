// Hand-worked cases of the complex operations, compared bit for bit.

#include "network/complex.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "network/fpenv.h"
#include "support/bits.h"

namespace lf {
namespace {

using test::bits;
using test::from_bits;

bool is_nan(real x) {
  return (bits(x) & 0x7fffffffu) > 0x7f800000u;
}

constexpr std::uint32_t kPlusZero = 0x00000000u;
constexpr std::uint32_t kMinusZero = 0x80000000u;
constexpr real kInf = std::numeric_limits<real>::infinity();

class ComplexTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fix_floating_point_environment()); }
};

struct Case {
  Complex z, w;
  std::uint32_t re, im;
  const char* name;
};

void expect_bits(const Complex& got, std::uint32_t re, std::uint32_t im) {
  EXPECT_EQ(bits(got.re), re) << "real part " << got.re;
  EXPECT_EQ(bits(got.im), im) << "imaginary part " << got.im;
}

TEST_F(ComplexTest, RealPartComesFirstAndZeroIsPositive) {
  static_assert(sizeof(Complex) == 2 * sizeof(real));
  static_assert(offsetof(Complex, re) == 0 && offsetof(Complex, im) == sizeof(real));
  expect_bits(Complex{}, kPlusZero, kPlusZero);
  expect_bits(as_complex(-0.0f), kMinusZero, kPlusZero);
}

TEST_F(ComplexTest, SumAndDifferenceKeepTheSignsOfZero) {
  // clang-format off
  const Case sums[] = {
      {{+0.0f, -0.0f}, {-0.0f, -0.0f}, kPlusZero, kMinusZero, "+0 + -0, -0 + -0"},
      {{1.5f, -2.0f}, {-1.5f, 2.0f}, kPlusZero, kPlusZero, "exact cancellation gives +0"},
      {{1.0f, 0x1p-24f}, {0x1p-24f, 1.0f}, bits(1.0f), bits(1.0f), "tie to even"},
  };
  const Case differences[] = {
      {{-0.0f, +0.0f}, {+0.0f, -0.0f}, kMinusZero, kPlusZero, "-0 - +0, +0 - -0"},
      {{3.0f, -0.0f}, {3.0f, -0.0f}, kPlusZero, kPlusZero, "x - x gives +0"},
  };
  // clang-format on
  for (const Case& c : sums) {
    SCOPED_TRACE(c.name);
    expect_bits(c.z + c.w, c.re, c.im);
  }
  for (const Case& c : differences) {
    SCOPED_TRACE(c.name);
    expect_bits(c.z - c.w, c.re, c.im);
  }
}

TEST_F(ComplexTest, ProductRoundsEachPartOnceFromTheExtendedFormat) {
  // Rows 4 and 5: a = c = 1 + 2^-12 makes a*c = 1 + 2^-11 + 2^-24, halfway between the floats
  // 1 + 2^-11 (0x3f801000, even) and 1 + 2^-11 + 2^-23 (0x3f801001); b*d = -2^-60 or -2^-80 pushes
  // the exact real part just above the halfway point. The extended format keeps 2^-60 (the float
  // rounds up) and drops 2^-80 (the halfway point rounds to even). A binary64 intermediate would
  // drop both. The imaginary parts cancel exactly.
  // clang-format off
  const Case cases[] = {
      {{2, 3}, {4, 5}, bits(-7.0f), bits(22.0f), "(8 - 15, 10 + 12)"},
      {{2, -0.0f}, {3, +0.0f}, bits(6.0f), kPlusZero, "x > 0: x*(+0) + (-0)*p = +0"},
      {{-2, -0.0f}, {3, +0.0f}, bits(-6.0f), kMinusZero, "x < 0: (-0) + (-0) = -0"},
      {{0x1.001p0f, 0x1p-30f}, {0x1.001p0f, -0x1p-30f}, 0x3f801001u, kPlusZero,
       "2^-60 above halfway survives"},
      {{0x1.001p0f, 0x1p-40f}, {0x1.001p0f, -0x1p-40f}, 0x3f801000u, kPlusZero,
       "2^-80 above halfway is lost in the extended rounding"},
      {{0x1p-75f, 0}, {0x1p-75f, 0}, kPlusZero, kPlusZero, "2^-150 is halfway to the least subnormal"},
      {{0x1.8p-75f, 0}, {0x1p-75f, 0}, 0x00000001u, kPlusZero, "1.5 * 2^-150 rounds up"},
      {{0x1p64f, 0}, {0x1p64f, 0}, bits(kInf), kPlusZero, "2^128 overflows"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_bits(c.z * c.w, c.re, c.im);
  }
}

TEST_F(ComplexTest, QuotientTakesTheFormChosenByTheDivisor) {
  // clang-format off
  const Case cases[] = {
      // |4| > |3|: r = 0.75, t = 6.25, (0.75/6.25, -1/6.25)
      {{1, +0.0f}, {3, 4}, bits(0.12f), bits(-0.16f), "first form"},
      // r = +0, t = 2, numerators (+0, -1)
      {{1, +0.0f}, {0, 2}, kPlusZero, bits(-0.5f), "first form, zero ratio"},
      // equal magnitudes: r = 1, t = 2
      {{1, +0.0f}, {1, 1}, bits(0.5f), bits(-0.5f), "equal magnitudes"},
      // d = -c: r = -1, t = 1 + (-1)(-1) = 2, real numerator 1 + 1*(-1) = +0. The first form
      // would give t = -2 and a real part of -0.
      {{1, 1}, {1, -1}, kPlusZero, bits(1.0f), "equal magnitudes, sign of zero"},
      // r = 0.5, t = 2.5, ((3.5 + 4)/2.5, (2 - 7)/2.5)
      {{7, 4}, {1, 2}, bits(3.0f), bits(-2.0f), "first form, exact"},
      // r = 0.5, t = 2.5, ((8 - 0.5)/2.5, (-1 - 4)/2.5)
      {{8, -1}, {2, 1}, bits(3.0f), bits(-2.0f), "second form, exact"},
      // r = 2^-28, t = 1 + 2^-56 (binary64 would round it to 1), numerator 1 + 2^-23 + 2^-24 is
      // halfway between two floats; the extended quotient lies 2^-56 below it and rounds down
      {{0x1.000002p0f, 16}, {1, 0x1p-28f}, 0x3f800001u, bits(16.0f), "extended denominator"},
      // r = 0, t = 2^-149, 1/2^-149 = 2^149 overflows
      {{1, 0}, {0x1p-149f, 0}, bits(kInf), kPlusZero, "overflow to infinity"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_bits(c.z / c.w, c.re, c.im);
  }
}

TEST_F(ComplexTest, QuotientByZeroIsNaNWithoutTrapping) {
  const Complex q = Complex{1, +0.0f} / Complex{0, 0};
  EXPECT_TRUE(is_nan(q.re)) << q.re;
  EXPECT_TRUE(is_nan(q.im)) << q.im;
}

TEST_F(ComplexTest, ConjugateFlipsOnlyTheSignBitOfTheImaginaryPart) {
  const std::uint32_t parts[] = {
      0x3f800000u,  // 1
      kPlusZero,   kMinusZero,
      0x00000001u,  // least subnormal
      0xff800000u,  // -infinity
      0x7fc12345u,  // quiet NaN with a payload
      0xff812345u,  // negative signalling NaN
  };
  for (std::uint32_t re : parts) {
    for (std::uint32_t im : parts) {
      const Complex z{from_bits(re), from_bits(im)};
      expect_bits(conj(z), re, im ^ 0x80000000u);
    }
  }
}

TEST_F(ComplexTest, ModulusUsesBinary64Hypotenuse) {
  struct Row {
    Complex z;
    std::uint32_t modulus;
    const char* name;
  };
  // clang-format off
  const Row rows[] = {
      {{3, 4}, bits(5.0f), "exactly 5"},
      {{-3, -4}, bits(5.0f), "signs do not matter"},
      {{-0.0f, -0.0f}, kPlusZero, "zero"},
      {{0x1p-100f, 0}, bits(0x1p-100f), "the square would underflow in binary32"},
      {{0x1p100f, 0x1p100f}, 0x71b504f3u, "sqrt(2) * 2^100; the square would overflow in binary32"},
      {{0x1.fffffep127f, 0x1.fffffep127f}, bits(kInf), "sqrt(2) * FLT_MAX overflows when rounded"},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(bits(cabs(r.z)), r.modulus);
  }
}

}  // namespace
}  // namespace lf
