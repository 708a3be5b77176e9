// SoftExtended against the x87 unit, bit for bit: every operation of the calculation on chosen
// and random operands, the operations of the format itself on random extended values, and the
// hypotenuse against the C library's.

#include "network/soft_extended.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "network/fpenv.h"
#include "network/hypotenuse.h"
#include "soft_differential.h"

namespace lf {
namespace {

using differential::Case;
using differential::Results;

// Sanitizer builds take a sample; the optimised build carries the proof.
#if defined(__OPTIMIZE__)
constexpr int kSample = 1;
#else
constexpr int kSample = 10;
#endif
constexpr int kRandomCases = 3'000'000 / kSample;

std::string show(const Case& k) {
  char text[160];
  std::snprintf(text, sizeof text, "z = (%08x %a, %08x %a), w = (%08x %a, %08x %a)", k.a,
                static_cast<double>(std::bit_cast<real>(k.a)), k.b,
                static_cast<double>(std::bit_cast<real>(k.b)), k.c,
                static_cast<double>(std::bit_cast<real>(k.c)), k.d,
                static_cast<double>(std::bit_cast<real>(k.d)));
  return text;
}

// Runs the case through the hardware and the software format, with the complex operations'
// binary64 routes and on their integer path alone, and reports the first few differences.
void compare(const Case& k, int& failures) {
  Results hardware, soft[2];
  differential::evaluate<long double>(k, hardware);
  differential::evaluate<SoftExtended>(k, soft[0]);
  differential::evaluate<SoftExtended, false>(k, soft[1]);
  for (const Results& s : soft) {
    for (int op = 0; op < differential::kOps; ++op) {
      if (differential::same(k, hardware, s, op) || ++failures > 10)
        continue;
      ADD_FAILURE() << differential::kOpNames[op] << (&s == soft ? "" : " (integer path)") << ": "
                    << show(k) << "\n  x87  " << std::hex << hardware.bits[op][0] << " "
                    << hardware.bits[op][1] << "\n  soft " << s.bits[op][0] << " " << s.bits[op][1];
    }
  }
}

// clang-format off
constexpr std::uint32_t kChosen[] = {
    0x00000000u, 0x80000000u,              // signed zeros
    0x00000001u, 0x80000001u, 0x007fffffu, // least and largest subnormals
    0x00800000u, 0x80800000u,              // least normal
    0x3f800000u, 0xbf800000u, 0x3f800001u, 0x3f7fffffu,  // 1, -1 and their neighbours
    0x7f7fffffu, 0xff7fffffu,              // largest
    0x7f800000u, 0xff800000u,              // infinities
    0x7fc00000u, 0xffc00000u, 0x7fc00001u, 0x7f800001u,  // NaNs: quiet, negative, payload, signalling
    0x3f866666u, 0x3f7ae148u, 0xbc4985f0u, 0x42053333u,  // 1.05, 0.98, -0.0123, 33.3
    0x1c800000u, 0x62800000u,              // 2^-70, 2^70
};
// clang-format on

TEST(SoftExtendedTest, AgreesWithTheX87UnitOnChosenOperands) {
  ASSERT_TRUE(fix_floating_point_environment());
  int failures = 0;
  for (std::uint32_t a : kChosen)
    for (std::uint32_t b : kChosen)
      for (std::uint32_t c : kChosen)
        for (std::uint32_t d : kChosen)
          compare({a, b, c, d}, failures);
  EXPECT_EQ(failures, 0);
}

TEST(SoftExtendedTest, AgreesWithTheX87UnitOnRandomOperands) {
  ASSERT_TRUE(fix_floating_point_environment());
  differential::CaseGenerator cases(20261225);
  int failures = 0;
  for (int n = 0; n < kRandomCases; ++n)
    compare(cases.next(), failures);
  EXPECT_EQ(failures, 0);
}

// The format beyond what floats reach: random extended values (subnormals of the format, both
// ends of the exponent range, nearby and distant exponents) through + - * / and >, and their
// one rounding to float.
long double from_encoding(SoftExtended::Encoding e) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &e.significand, 8);
  bytes[8] = static_cast<unsigned char>(e.sign_exponent);
  bytes[9] = static_cast<unsigned char>(e.sign_exponent >> 8);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

SoftExtended::Encoding encoding(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  SoftExtended::Encoding e;
  std::memcpy(&e.significand, bytes, 8);
  e.sign_exponent = static_cast<std::uint16_t>(bytes[8] | bytes[9] << 8);
  return e;
}

class ExtendedValues {
 public:
  explicit ExtendedValues(std::uint64_t seed) : rng_(seed) {}

  SoftExtended::Encoding next(int near) {
    std::uint64_t sig = rng_();
    if (rng_() % 3 == 0)
      sig &= ~std::uint64_t{0} << (rng_() % 64);  // a short significand
    int field;
    switch (rng_() % 6) {
    case 0:
      field = static_cast<int>(rng_() % 0x7fff);
      break;
    case 1:
      field = static_cast<int>(rng_() % 70);  // subnormal or the least normals
      break;
    case 2:
      field = 0x7ffe - static_cast<int>(rng_() % 70);  // the largest
      break;
    case 3:
      field = 0x3fff - 150 + static_cast<int>(rng_() % 300);  // where floats round
      break;
    default:
      field = std::clamp(near + static_cast<int>(rng_() % 130) - 65, 0, 0x7ffe);
      break;
    }
    if (rng_() % 40 == 0)
      field = 0x7fff;
    if (field == 0)
      sig &= ~(std::uint64_t{1} << 63);
    else
      sig |= std::uint64_t{1} << 63;
    if (field == 0x7fff && rng_() % 2 == 0)
      sig = std::uint64_t{1} << 63;  // an infinity
    else if (field == 0x7fff)
      sig |= std::uint64_t{1} << 62;  // a quiet NaN
    if (rng_() % 30 == 0)
      sig = 0, field = 0;
    const auto sign = static_cast<std::uint16_t>((rng_() % 2) << 15);
    return {static_cast<std::uint16_t>(sign | field), sig};
  }

 private:
  std::mt19937_64 rng_;
};

TEST(SoftExtendedTest, FormatOperationsAgreeWithTheX87Unit) {
  ASSERT_TRUE(fix_floating_point_environment());
  ExtendedValues values(424242);
  int failures = 0;
  const auto check = [&failures](const char* op, SoftExtended::Encoding x, SoftExtended::Encoding y,
                                 SoftExtended::Encoding want, SoftExtended::Encoding got) {
    if ((want.sign_exponent == got.sign_exponent && want.significand == got.significand) ||
        ++failures > 10)
      return;
    ADD_FAILURE() << op << std::hex << " x = " << x.sign_exponent << ":" << x.significand
                  << " y = " << y.sign_exponent << ":" << y.significand << "\n  x87  "
                  << want.sign_exponent << ":" << want.significand << "\n  soft "
                  << got.sign_exponent << ":" << got.significand;
  };
  for (int n = 0; n < 1'000'000 / kSample; ++n) {
    const SoftExtended::Encoding ex = values.next(0x3fff);
    const SoftExtended::Encoding ey = values.next(ex.sign_exponent & 0x7fff);
    const volatile long double hx = from_encoding(ex), hy = from_encoding(ey);
    const SoftExtended sx = SoftExtended::from_encoding(ex), sy = SoftExtended::from_encoding(ey);
    check("+", ex, ey, encoding(hx + hy), (sx + sy).encoding());
    check("-", ex, ey, encoding(hx - hy), (sx - sy).encoding());
    check("*", ex, ey, encoding(hx * hy), (sx * sy).encoding());
    check("/", ex, ey, encoding(hx / hy), (sx / sy).encoding());
    const bool greater = hx > hy, equal = hx == hy;
    if ((greater != (sx > sy) || equal != (sx == sy)) && ++failures <= 10)
      ADD_FAILURE() << "comparison " << std::hex << ex.sign_exponent << ":" << ex.significand << " "
                    << ey.sign_exponent << ":" << ey.significand;
    const float hf = static_cast<float>(hx), sf = static_cast<float>(sx);
    if (std::bit_cast<std::uint32_t>(hf) != std::bit_cast<std::uint32_t>(sf) && ++failures <= 10)
      ADD_FAILURE() << "to float " << std::hex << ex.sign_exponent << ":" << ex.significand
                    << " x87 " << std::bit_cast<std::uint32_t>(hf) << " soft "
                    << std::bit_cast<std::uint32_t>(sf);
    const double d = std::bit_cast<double>(ex.significand);
    if (!std::isnan(d))
      check("from double", ex, ex, encoding(static_cast<long double>(d)),
            SoftExtended(d).encoding());
  }
  EXPECT_EQ(failures, 0);
}

// hypot_binary64 gives the x86-64 C library's hypotenuse, which is not always the correctly
// rounded one (about one pair in 700 here differs in the last bit).
TEST(SoftExtendedTest, HypotenuseIsTheCLibrarys) {
  std::mt19937_64 rng(7);
  int failures = 0;
  const auto check = [&failures](std::uint32_t ua, std::uint32_t ub) {
    const float a = std::bit_cast<float>(ua), b = std::bit_cast<float>(ub);
    const double want = std::hypot(static_cast<double>(a), static_cast<double>(b));
    const double got = hypot_binary64(a, b);
    if (std::bit_cast<std::uint64_t>(want) != std::bit_cast<std::uint64_t>(got) && ++failures <= 10)
      ADD_FAILURE() << std::hex << ua << " " << ub << ": library " << want << " soft " << got;
  };
  for (std::uint32_t a : kChosen)
    for (std::uint32_t b : kChosen)
      check(a, b);
  // Sides of Pythagorean triples, scaled: exact hypotenuses.
  for (int e = -140; e < 120; e += 7) {
    check(std::bit_cast<std::uint32_t>(std::ldexp(3.0f, e)),
          std::bit_cast<std::uint32_t>(std::ldexp(4.0f, e)));
    check(std::bit_cast<std::uint32_t>(std::ldexp(20.0f, e)),
          std::bit_cast<std::uint32_t>(std::ldexp(21.0f, e)));
    check(std::bit_cast<std::uint32_t>(std::ldexp(4095.0f, e)),
          std::bit_cast<std::uint32_t>(std::ldexp(8388607.0f, e)));
  }
  for (int n = 0; n < 2'000'000 / kSample; ++n) {
    const auto ua = static_cast<std::uint32_t>(rng());
    // Half the pairs with nearby exponents, where b^2 reaches the result.
    const auto ub = n % 2 == 0 ? static_cast<std::uint32_t>(rng())
                               : (ua & 0xff800000u) +
                                     static_cast<std::uint32_t>(rng() % 0x8000000u) - 0x4000000u;
    check(ua, ub);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace lf
