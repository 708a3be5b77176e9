// The complex operations against an exact model: every real operation rounded once to the
// extended format (64-bit significand), each part of the result rounded once to binary32.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "exact_binary.h"
#include "network/complex.h"
#include "network/fpenv.h"
#include "support/bits.h"

namespace lf {
namespace {

using exact::Binary;
using exact::kBinary32;
using exact::kExtended;

using test::bits;
using test::from_bits;

struct Parts {
  std::uint32_t re, im;
};

Binary part(std::uint32_t u) {
  return exact::from_binary32(u);
}
std::uint32_t to32(const Binary& x) {
  return exact::to_binary32(exact::round(x, kBinary32));
}

Parts model_sum(Parts z, Parts w) {
  return {to32(add(part(z.re), part(w.re), kExtended)),
          to32(add(part(z.im), part(w.im), kExtended))};
}

Parts model_difference(Parts z, Parts w) {
  return {to32(subtract(part(z.re), part(w.re), kExtended)),
          to32(subtract(part(z.im), part(w.im), kExtended))};
}

Parts model_product(Parts z, Parts w) {
  const Binary a = part(z.re), b = part(z.im), c = part(w.re), d = part(w.im);
  const Binary ac = multiply(a, c, kExtended), bd = multiply(b, d, kExtended);
  const Binary ad = multiply(a, d, kExtended), bc = multiply(b, c, kExtended);
  return {to32(subtract(ac, bd, kExtended)), to32(add(ad, bc, kExtended))};
}

Parts model_quotient(Parts z, Parts w) {
  const Binary a = part(z.re), b = part(z.im), c = part(w.re), d = part(w.im);
  const auto mul = [](const Binary& x, const Binary& y) { return multiply(x, y, kExtended); };
  Binary t, num_re, num_im;
  if (exact::magnitude_greater(w.im, w.re)) {
    const Binary r = divide(c, d, kExtended);
    t = add(d, mul(c, r), kExtended);
    num_re = add(mul(a, r), b, kExtended);
    num_im = subtract(mul(b, r), a, kExtended);
  } else {
    const Binary r = divide(d, c, kExtended);
    t = add(c, mul(d, r), kExtended);
    num_re = add(a, mul(b, r), kExtended);
    num_im = subtract(b, mul(a, r), kExtended);
  }
  return {to32(divide(num_re, t, kExtended)), to32(divide(num_im, t, kExtended))};
}

// Operands: fully random finite patterns; parts whose exponents cluster around one or two random
// centres, with short significands, so that exact cancellation, subnormal and overflowing
// results, and huge parts meeting tiny ones all occur often; and operands built to land on or
// beside halfway points.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed) {}

  void next(Parts& z, Parts& w) {
    mode_ = static_cast<int>(draw(8));
    centre_[0] = static_cast<int>(draw(256));
    centre_[1] = mode_ == 3 ? static_cast<int>(draw(256)) : centre_[0];
    z = {one(0), one(0)};
    w = {one(1), one(1)};
    if (mode_ == 4) {
      // a*c - b*d cancels when (c, d) = s*(b, a), if the scaled parts are exact.
      const real s = from_bits(one(1));
      w = {bits(from_bits(z.im) * s), bits(from_bits(z.re) * s)};
    } else if (mode_ == 5) {
      // A dividend that is nearly a short multiple of the divisor.
      const Parts q{one(0), one(0)};
      const double qr = from_bits(q.re), qi = from_bits(q.im);
      const double c = from_bits(w.re), d = from_bits(w.im);
      z = {bits(static_cast<real>(qr * c - qi * d)), bits(static_cast<real>(qr * d + qi * c))};
    } else if (mode_ == 6) {
      halfway_quotient(z, w);
    } else if (mode_ == 7) {
      halfway_product(z, w);
    }
    for (std::uint32_t* p : {&z.re, &z.im, &w.re, &w.im}) {
      if (draw(10) == 0)
        *p = static_cast<std::uint32_t>(draw(2)) << 31;  // a signed zero
      if ((*p & 0x7f800000u) == 0x7f800000u)
        *p &= 0x80000000u;  // no infinities
    }
  }

 private:
  std::uint64_t draw(std::uint64_t n) { return rng_() % n; }
  std::uint32_t sign() { return static_cast<std::uint32_t>(draw(2)) << 31; }
  // The exponent field of a normal float 2^exponent.
  static std::uint32_t field(int exponent) {
    if (exponent < -126 || exponent > 127)
      std::abort();
    return static_cast<std::uint32_t>(exponent + 127) << 23;
  }
  std::uint32_t short_fraction() {
    return draw(2) == 0 ? 0u : static_cast<std::uint32_t>(draw(8)) << 20;
  }

  // The divisor (2^e, 2^(e-k) u) makes r = 2^-k u exact and t = 2^e (1 + 2^-2k u^2), whose low
  // bits a binary64 intermediate loses. The dividend (a, b) puts b*r at u*v halves of the last
  // place of a, so the products and quotients fall on or beside halfway points. Half of the
  // cases swap the parts so that the first form of the quotient is taken.
  void halfway_quotient(Parts& z, Parts& w) {
    const int k = 1 + static_cast<int>(draw(40));
    const int ea = static_cast<int>(draw(120)) - 60, ec = static_cast<int>(draw(120)) - 60;
    const std::uint32_t a = sign() | field(ea) | static_cast<std::uint32_t>(draw(0x800000u));
    const std::uint32_t b = sign() | field(ea - 24 + k) | short_fraction();
    const std::uint32_t c = sign() | field(ec);
    const std::uint32_t d = sign() | field(ec - k) | short_fraction();
    if (draw(2) == 0) {
      z = {a, b};
      w = {c, d};
    } else {
      z = {b, a};
      w = {d, c};
    }
  }

  std::uint32_t one(int side) {
    const std::uint32_t sign = static_cast<std::uint32_t>(draw(2)) << 31;
    if (mode_ == 0) {
      return sign | static_cast<std::uint32_t>(draw(0x7f800000u));
    }
    const int field = centre_[side] + static_cast<int>(draw(9)) - 4;
    std::uint32_t fraction;
    if (mode_ == 1) {
      fraction = static_cast<std::uint32_t>(draw(0x800000u));
    } else {
      fraction = 0;
      for (int k = static_cast<int>(draw(4)); k > 0; --k)
        fraction |= 1u << draw(23);
    }
    return sign | static_cast<std::uint32_t>(std::clamp(field, 0, 254)) << 23 | fraction;
  }

  // a = (1 + 2^-i) 2^ea and c = (1 + 2^(i-24)) 2^ec make a*c halfway between two floats;
  // b*d = 2^(ea+ec-m) moves it off by a little that the extended format keeps for m <= 63 and a
  // binary64 intermediate drops for m > 53.
  void halfway_product(Parts& z, Parts& w) {
    const int i = 1 + static_cast<int>(draw(23));
    const int m = 25 + static_cast<int>(draw(50));
    const int ea = static_cast<int>(draw(40)) - 20, ec = static_cast<int>(draw(40)) - 20;
    const int eb = static_cast<int>(draw(20)) - 10;
    const std::uint32_t a = sign() | field(ea) | 1u << (23 - i);
    const std::uint32_t c = sign() | field(ec) | 1u << (i - 1);
    const std::uint32_t b = sign() | field(eb);
    const std::uint32_t d = sign() | field(ea + ec - m - eb);
    z = {a, b};
    w = draw(2) == 0 ? Parts{c, d} : Parts{d, c};
  }

  std::mt19937_64 rng_;
  int mode_ = 0;
  int centre_[2] = {0, 0};
};

std::string show(Parts p) {
  char text[80];
  std::snprintf(text, sizeof text, "(%08x %a, %08x %a)", p.re, static_cast<double>(from_bits(p.re)),
                p.im, static_cast<double>(from_bits(p.im)));
  return text;
}

void expect_same(const char* op, Parts z, Parts w, Complex got, Parts want, int& failures) {
  if (bits(got.re) == want.re && bits(got.im) == want.im)
    return;
  if (++failures > 10)
    return;
  ADD_FAILURE() << op << " z = " << show(z) << " w = " << show(w) << "\n  got  "
                << show({bits(got.re), bits(got.im)}) << "\n  want " << show(want);
}

TEST(ComplexDifferentialTest, AgreesWithExactModelOnRandomOperands) {
  ASSERT_TRUE(fix_floating_point_environment());
  Operands operands(20261222);
  int failures = 0;
  constexpr int kCases = 40000;
  for (int n = 0; n < kCases; ++n) {
    Parts z, w;
    operands.next(z, w);
    const Complex cz{from_bits(z.re), from_bits(z.im)};
    const Complex cw{from_bits(w.re), from_bits(w.im)};
    expect_same("sum", z, w, cz + cw, model_sum(z, w), failures);
    expect_same("difference", z, w, cz - cw, model_difference(z, w), failures);
    expect_same("product", z, w, cz * cw, model_product(z, w), failures);
    if (((w.re | w.im) & 0x7fffffffu) != 0) {
      expect_same("quotient", z, w, cz / cw, model_quotient(z, w), failures);
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace lf
