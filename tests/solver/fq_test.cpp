#include "solver/fq.h"

#include <gtest/gtest.h>

#include "network/storage.h"
#include "support/bits.h"
#include "support/storage.h"

namespace lf {
namespace {

using test::bits;

// Two buses joined by an admittance of 2 - j6:
//   ybus = | 2-j6   -2+j6 |
//          | -2+j6   2-j6 |
class FqTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_storage();
    test::set_two_bus_ybus();
  }
  Array1<Complex, kMaxBus> v;
};

// Hand-computed: v(1) = 1, v(2) = 1 - j0.1: terms (-2.6, 5.8) and (2.02, -6.06), pq (-0.58, -0.26),
// so qrk(2) = 0.26, which the rounded products leave at 0.25999975 (0x3e851eb0).
TEST_F(FqTest, HandComputedTwoBus) {
  v(1) = {1.0f, 0.0f};
  v(2) = {1.0f, -0.1f};
  cq.qrk(1) = 7.0f;
  const Array1<Complex, kMaxBus> before = v;
  const Complex y22 = c1.ybus(2, 2);
  integer io = 2;
  integer n = 2;
  fq(io, n, v);
  EXPECT_EQ(bits(cq.qrk(2)), 0x3e851eb0u);
  // Only qrk(io) changes.
  EXPECT_EQ(cq.qrk(1), 7.0f);
  EXPECT_EQ(v(2), before(2));
  EXPECT_EQ(c1.ybus(2, 2), y22);
}

// Equal voltages on a row that sums to zero: the terms cancel to (+0, +0) and qrk is -0.
// With no buses the sum is empty and qrk is -0 as well.
TEST_F(FqTest, CancellingTermsAndEmptySumGiveNegativeZero) {
  v(1) = {1.0f, 0.0f};
  v(2) = {1.0f, 0.0f};
  integer io = 2;
  integer n = 2;
  fq(io, n, v);
  EXPECT_EQ(bits(cq.qrk(2)), 0x80000000u);

  cq.qrk(2) = 5.0f;
  n = 0;
  fq(io, n, v);
  EXPECT_EQ(bits(cq.qrk(2)), 0x80000000u);
}

// The diagonal term belongs to the sum: with only bus 1 counted (n = 1), io = 1 and
// v(1) = (1, 0.5), the term is ((2, -6) * (1, 0.5)) * (1, -0.5) = (5, -5) * (1, -0.5)
// = (2.5, -7.5), so qrk(1) = 7.5.
TEST_F(FqTest, DiagonalTermIsPartOfTheSum) {
  v(1) = {1.0f, 0.5f};
  integer io = 1;
  integer n = 1;
  fq(io, n, v);
  EXPECT_EQ(cq.qrk(1), 7.5f);
}

}  // namespace
}  // namespace lf
