// The arctangent of two doubles that every build computes alike: the correctly rounded value on
// chosen operands (some where a C library's atan2 is a unit in the last place off), atan2's signed
// zeros and infinities, and within a unit in the last place of the C library's everywhere.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "network/arctangent.h"

namespace lf {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Arctangent, GivesTheCorrectlyRoundedValueWithAtan2sSigns) {
  struct Row {
    double y, x, want;
  };
  // The wanted values are the exact arctangent rounded to nearest.
  for (const Row& r : {
           Row{1, 1, 0x1.921fb54442d18p-1},
           {-1, -1, -0x1.2d97c7f3321d2p+1},
           {0x1.999999999999ap-4, 1, 0x1.983e282e2cc4dp-4},
           {1, 0x1.999999999999ap-4, 0x1.789bd2c160053p+0},
           {-0x1.1b71758e21965p-6, 0x1.fae147ae147aep-1, -0x1.1e46f1ac98579p-6},
           {-0x1.3333333333333p-2, -0x1.e666666666666p-1, -0x1.6af8ab51a6804p+1},
           // Where the x86-64 C library rounds the other way.
           {-0x1.08153272759aep+0, 0x1.18caf64b04a38p+0, -0x1.826d4e47c5c6ap-1},
           {-0x1.dca459ce6c7e8p-2, 0x1.954c0a368f28cp+0, -0x1.24d02be604fadp-2},
           {-0x1.3ee3f5c7ea9b0p-4, 0x1.b803ae1035e88p-2, -0x1.6f140c881938fp-3},
           // Far apart, both huge, both subnormal.
           {0x1.56e1fc2f8f359p-997, 1, 0x1.56e1fc2f8f359p-997},
           {1, 0x1.56e1fc2f8f359p-997, 0x1.921fb54442d18p+0},
           {0x1.7e43c8800759cp+996, 0x1.7e43c8800759cp+996, 0x1.921fb54442d18p-1},
           {0x0.03739a252b281p-1022, 0x0.049a22dc398acp-1022, 0x1.4978fa3269ee1p-1},
           // Zeros and infinities.
           {0.0, -1, 0x1.921fb54442d18p+1},
           {-0.0, -1, -0x1.921fb54442d18p+1},
           {-0.0, 1, -0.0},
           {0.0, 0.0, 0.0},
           {-0.0, -0.0, -0x1.921fb54442d18p+1},
           {1, 0.0, 0x1.921fb54442d18p+0},
           {-1, -0.0, -0x1.921fb54442d18p+0},
           {kInf, -kInf, 0x1.2d97c7f3321d2p+1},
           {-kInf, kInf, -0x1.921fb54442d18p-1},
           {-1, kInf, -0.0},
           {-1, -kInf, -0x1.921fb54442d18p+1},
           {kInf, 2, 0x1.921fb54442d18p+0},
       }) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << r.y << ", " << r.x);
    const double got = atan2_binary64(r.y, r.x);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(r.want))
        << std::hexfloat << got;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double bits : {atan2_binary64(nan, 1), atan2_binary64(1, -nan)})
    EXPECT_EQ(std::bit_cast<std::uint64_t>(bits), std::bit_cast<std::uint64_t>(nan));
}

TEST(Arctangent, WithinAUnitInTheLastPlaceOfTheCLibrarys) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> part(-2, 2), scale(-60, 60);
  for (int i = 0; i < 200000; ++i) {
    const double y = part(random) * std::exp2(std::floor(scale(random))), x = part(random);
    const double want = std::atan2(y, x), got = atan2_binary64(y, x);
    ASSERT_LE(std::fabs(got - want), std::fabs(std::nextafter(want, 0.0) - want))
        << std::hexfloat << y << ", " << x;
  }
}

}  // namespace
}  // namespace lf
