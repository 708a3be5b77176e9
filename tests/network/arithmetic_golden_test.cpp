// Every operation of the calculation on a fixed stream of operands, folded into one hash that
// the x87 build gives. Whatever carries the extended format (the x87 unit, the software type on
// any architecture, either byte order) must give the same hash: this is the arithmetic's proof
// where no x87 unit is there to compare with.

#include <cstdint>

#include <gtest/gtest.h>

#include "network/fpenv.h"
#include "network/numeric.h"
#include "soft_differential.h"

namespace lf {
namespace {

using differential::Case;
using differential::Results;

// Operands from integers alone (no library function), so the stream is the same everywhere.
class PortableCases {
 public:
  Case next() {
    Case k{};
    switch (draw(4)) {
    case 0:
      k = {raw(), raw(), raw(), raw()};
      break;
    case 1: {  // exponents close together: cancellation, ties, subnormal and huge results
      const std::uint32_t centre = 1 + static_cast<std::uint32_t>(draw(253));
      for (std::uint32_t* p : {&k.a, &k.b, &k.c, &k.d})
        *p = near(centre);
      break;
    }
    case 2:  // operating points: voltages near 1 per unit, admittances up to about 100
      k = {near(127), near(122), near(127 + static_cast<std::uint32_t>(draw(7))), near(124)};
      break;
    default:  // short significands: exact products and sums, halfway cases
      for (std::uint32_t* p : {&k.a, &k.b, &k.c, &k.d})
        *p = (near(100 + static_cast<std::uint32_t>(draw(50))) & 0xfff80000u);
      break;
    }
    for (std::uint32_t* p : {&k.a, &k.b, &k.c, &k.d}) {
      if (draw(24) == 0)
        *p = kSpecials[draw(std::size(kSpecials))];
    }
    return k;
  }

 private:
  static constexpr std::uint32_t kSpecials[] = {0x00000000u, 0x80000000u, 0x7f800000u, 0xff800000u,
                                                0x7fc00000u, 0xffc00000u, 0x7fc00001u, 0x7f800001u,
                                                0x00000001u, 0x007fffffu, 0x00800000u, 0x7f7fffffu};

  // splitmix64: the same numbers on every machine.
  std::uint64_t next64() {
    std::uint64_t z = state_ += 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  std::uint64_t draw(std::uint64_t n) { return next64() % n; }
  std::uint32_t raw() { return static_cast<std::uint32_t>(next64()); }
  // A float of either sign whose biased exponent lies within 4 of `centre` (kept in 0..254).
  std::uint32_t near(std::uint32_t centre) {
    const auto e = static_cast<std::int64_t>(centre) + static_cast<std::int64_t>(draw(9)) - 4;
    const auto field = static_cast<std::uint32_t>(e < 0 ? 0 : e > 254 ? 254 : e);
    return static_cast<std::uint32_t>(draw(2)) << 31 | field << 23 |
           static_cast<std::uint32_t>(draw(0x800000u));
  }

  std::uint64_t state_ = 20261225;
};

// Which of two NaN operands a result keeps depends on the instructions the compiler picks for
// each call site (x87 or SSE, and the order of a commutative operation), even in the x87 build:
// no report shows it, so every NaN result counts as one value. Widening is exact and is kept.
std::uint64_t folded(int op, std::uint64_t bits) {
  if (op != differential::kWiden && (bits & 0x7fffffffu) > 0x7f800000u)
    return 0x7fc00000u;
  return bits;
}

TEST(ArithmeticGolden, EveryCarrierGivesTheX87UnitsBits) {
  ASSERT_TRUE(fix_floating_point_environment());
  PortableCases cases;
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a over the result words
  for (int n = 0; n < 300'000; ++n) {
    const Case k = cases.next();
    Results r;
    differential::evaluate<extended>(k, r);
    for (int op = 0; op < differential::kOps; ++op) {
      for (const std::uint64_t word : r.bits[op]) {
        const std::uint64_t w = folded(op, word);
        for (int byte = 0; byte < 8; ++byte)
          hash = (hash ^ ((w >> (8 * byte)) & 0xffu)) * 0x100000001b3u;
      }
    }
  }
  EXPECT_EQ(hash, 0x34bd20659845cc4cu) << std::hex << hash;
}

}  // namespace
}  // namespace lf
