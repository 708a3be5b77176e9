#include "solver/gauss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "network/storage.h"
#include "report/field.h"
#include "support/bits.h"
#include "support/storage.h"

namespace lf {
namespace {

using test::bits;
using test::from_bits;

// The two-bus network of the hand-computed iteration, all per unit:
//   1 (slack, 1 + j0) ----[ y = 2 - j6 ]---- 2 (load 0.5 + j0.2, start 1 + j0)
// ybus is given directly: (2, -6) on the diagonal, (-2, 6) off it.
class GaussTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_storage();
    test::set_two_bus_ybus();
    c12.itip(1) = 0;
    c12.itip(2) = 1;
    c4.sc(2) = {0.5f, 0.2f};
    c5.vo(1) = {1.0f, 0.0f};
    c5.vo(2) = {1.0f, 0.0f};
    form_quotients(2);  // for the sweeps run on their own; iterate() forms its own
  }
  real tol = 0.0001f;
};

// Sweep by sweep: v(2) and err hand-computed, the fourth sweep below tol.
//   sweep 1: pot (-0.5, 0.2), s (-1, 0), v(2) (0.945, -0.065), err 0.0851469
//   sweep 2: v(2) (0.9373642, -0.0644748), err 0.0076539
//   sweep 4: err 0.0000707
TEST_F(GaussTest, LoadBusHandComputed) {
  c6.v(1) = c5.vo(1);
  struct Step {
    std::uint32_t re, im, err;
  };
  // clang-format off
  const Step steps[] = {
      {0x3f71eb85u, 0xbd851eb8u, 0x3dae6184u},  // 0.945, -0.065, 0.0851469
      {0x3f6ff719u, 0xbd840b5bu, 0x3bfacd58u},  // 0.9373642, -0.0644748, 0.0076539
      {0x3f6fd5a9u, 0xbd851eb8u, 0x3a3ff388u},  // 0.9368539, -0.065, 0.0007322
      {0u,          0u,          0x38943ad5u},  // err 0.0000707 (voltage checked below)
  };
  // clang-format on
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s + 1);
    const real err = gauss_sweep(2);
    EXPECT_EQ(bits(err), steps[s].err);
    if (s < 3)
      EXPECT_COMPLEX_BITS(c6.v(2), steps[s].re, steps[s].im);
    EXPECT_EQ(c5.vo(2), c6.v(2));  // copied back
    EXPECT_EQ(c5.vo(1), (Complex{1.0f, 0.0f}));
  }
  EXPECT_COMPLEX_BITS(c6.v(2), 0x3f6fd10au, 0xbd851c28u);  // 0.9367834, -0.0649951

  clear_storage();
  SetUp();
  const GaussOutcome out = iterate(2, tol, 1);
  EXPECT_EQ(out.k, 4);
  EXPECT_EQ(out.end, GaussEnd::kDone);
  EXPECT_EQ(bits(out.err), 0x38943ad5u);
  EXPECT_EQ(decimal_field(cabs(c6.v(2)), 10, 5), "   0.93904");
}

// The observer sees every sweep as it ends, v holding its voltages, and changes nothing: the same
// measures as the sweeps run on their own, the last one the outcome's.
TEST_F(GaussTest, ObserverSeesEachSweep) {
  struct Seen {
    integer k;
    std::uint32_t err;
    Complex v;
  };
  std::vector<Seen> seen;
  const GaussOutcome out = iterate(2, tol, 1, kMaxSweeps, SweepObserver([&](integer k, real err) {
                                     seen.push_back({k, bits(err), c6.v(2)});
                                   }));
  const std::uint32_t errs[] = {0x3dae6184u, 0x3bfacd58u, 0x3a3ff388u, 0x38943ad5u};
  ASSERT_EQ(seen.size(), 4u);
  for (integer s = 0; s < 4; ++s) {
    EXPECT_EQ(seen[s].k, s + 1);
    EXPECT_EQ(seen[s].err, errs[s]);
  }
  EXPECT_COMPLEX_BITS(seen[0].v, 0x3f71eb85u, 0xbd851eb8u);
  EXPECT_EQ(seen.back().v, c6.v(2));
  EXPECT_EQ(out.k, 4);
  EXPECT_EQ(bits(out.err), seen.back().err);
}

// Bus 2 regulated with sg(2) = (0.3, 0), hand-computed: the first sweep gives (0.96, -0.02), fq
// finds qrk(2) = -0 at the flat start, sg(2) becomes (0.3, 0.2), and the voltage is scaled back to
// |vo(2)| = 1: (0.9997831, -0.0208288), err 0.0208299. The second sweep's pot uses the new
// generation: (-0.2, -0). Seven sweeps in all; Im sg(2) ends at 0.2703230.
TEST_F(GaussTest, RegulatedBusHandComputed) {
  c12.itip(2) = 2;
  c4.sg(2) = {0.3f, 0.0f};
  c6.v(1) = c5.vo(1);

  update_bus(2, 2);
  EXPECT_EQ(bits(cq.qrk(2)), 0x80000000u);
  EXPECT_COMPLEX_BITS(c4.sg(2), 0x3e99999au, 0x3e4ccccdu);  // (0.3, 0.2)
  EXPECT_COMPLEX_BITS(c6.v(2), 0x3f7ff1c9u, 0xbcaaa12fu);   // (0.9997831, -0.0208288)
  EXPECT_EQ(bits(sweep_measure(2)), 0x3caaa38du);           // 0.0208299
  copy_back(2);
  // Second sweep: pot = conj(sg - sc) = (-0.2, -0) gives the unscaled (0.9893773, -0.0297852),
  // scaled to (0.9995472, -0.0300914).
  update_bus(2, 2);
  EXPECT_COMPLEX_BITS(c6.v(2), 0x3f7fe253u, 0xbcf6822au);
  EXPECT_COMPLEX_BITS(c4.sg(2), 0x3e99999au, 0x3e78ca6du);  // Im 0.2429597

  clear_storage();
  SetUp();
  c12.itip(2) = 2;
  c4.sg(2) = {0.3f, 0.0f};
  const GaussOutcome out = iterate(2, tol, 1);
  EXPECT_EQ(out.k, 7);
  EXPECT_EQ(bits(out.err), 0x37d069f4u);      // 0.0000248
  EXPECT_EQ(bits(c4.sg(2).im), 0x3e8a67c6u);  // 0.2703230
  EXPECT_COMPLEX_BITS(c6.v(2), 0x3f7fdb37u, 0xbd093babu);
  EXPECT_EQ(c5.vo(2), c6.v(2));
}

// A regulated bus starting at 1.05 keeps that magnitude, up to rounding, in every sweep.
TEST_F(GaussTest, RegulatedBusKeepsItsInitialMagnitude) {
  c12.itip(2) = 2;
  c4.sg(2) = {0.3f, 0.0f};
  c5.vo(2) = {1.05f, 0.0f};
  c6.v(1) = c5.vo(1);
  for (int s = 1; s <= 30; ++s) {
    gauss_sweep(2);
    EXPECT_EQ(decimal_field(cabs(c5.vo(2)), 10, 5), "   1.05000") << "sweep " << s;
  }
  EXPECT_LT(c5.vo(2).im, -0.01f);  // the angle did move
}

// Three buses, one of each kind, every bus reading the others: visiting them backwards gives
// the same new voltages bit for bit, since a sweep reads only vo.
TEST_F(GaussTest, VisitingOrderDoesNotChangeASweep) {
  clear_storage();
  const Complex y[3][3] = {{{10.0f, -30.0f}, {-5.0f, 15.0f}, {-5.0f, 15.0f}},
                           {{-5.0f, 15.0f}, {8.0f, -24.0f}, {-3.0f, 9.0f}},
                           {{-5.0f, 15.0f}, {-3.0f, 9.0f}, {8.0f, -24.0f}}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      c1.ybus(i, j) = y[i - 1][j - 1];
    }
  }
  form_quotients(3);
  c12.itip(1) = 0;
  c12.itip(2) = 2;
  c12.itip(3) = 1;
  c4.sg(2) = {0.4f, 0.3f};
  c4.sc(2) = {0.2f, 0.1f};
  c4.sc(3) = {0.45f, 0.15f};
  c5.vo(1) = {1.06f, 0.0f};
  c5.vo(2) = {1.0f, 0.02f};
  c5.vo(3) = {0.98f, -0.03f};
  c6.v(1) = c5.vo(1);
  const C4 powers = c4;

  update_bus(2, 3);
  update_bus(3, 3);
  const Complex forward2 = c6.v(2), forward3 = c6.v(3), sg2 = c4.sg(2);
  c4 = powers;
  c6.v(2) = {};
  c6.v(3) = {};
  update_bus(3, 3);
  update_bus(2, 3);
  EXPECT_EQ(c6.v(2), forward2);
  EXPECT_EQ(c6.v(3), forward3);
  EXPECT_EQ(c4.sg(2), sg2);
}

// The test is strictly greater: a measure equal to tol ends the iteration.
TEST_F(GaussTest, MeasureEqualToTolEndsTheIteration) {
  const real first_err = from_bits(0x3dae6184u);  // the first sweep's measure
  GaussOutcome out = iterate(2, first_err, 1);
  EXPECT_EQ(out.k, 1);

  SetUp();
  out = iterate(2, std::nextafter(first_err, 0.0f), 1);
  EXPECT_EQ(out.k, 2);
}

// tol of 10 or more: the first test fails, no sweep is made, vo keeps the start and v holds
// only the slack voltage. A NaN tol is refused before any sweep, leaving the same state.
TEST_F(GaussTest, NoSweepForTolOfTenOrNaN) {
  for (const real t : {10.0f, 25.0f, std::numeric_limits<real>::quiet_NaN()}) {
    SCOPED_TRACE(t);
    SetUp();
    c6.v(2) = {};
    const GaussOutcome out = iterate(2, t, 1);
    EXPECT_EQ(out.k, 0);
    EXPECT_EQ(out.end, std::isnan(t) ? GaussEnd::kNanTolerance : GaussEnd::kDone);
    EXPECT_EQ(c5.vo(2), (Complex{1.0f, 0.0f}));
    EXPECT_EQ(c6.v(1), (Complex{1.0f, 0.0f}));
    EXPECT_COMPLEX_BITS(c6.v(2), 0u, 0u);
  }
}

// One bus, the slack: one sweep with nothing swept, err +0, k 1.
TEST_F(GaussTest, OneBusNetworkEndsAfterOneSweep) {
  clear_storage();
  c12.itip(1) = 0;
  c5.vo(1) = {1.0f, 0.0f};
  const GaussOutcome out = iterate(1, 0.0f, 1);
  EXPECT_EQ(out.k, 1);
  EXPECT_EQ(bits(out.err), 0u);
  EXPECT_EQ(c5.vo(1), (Complex{1.0f, 0.0f}));
}

// A type-0 bus that is not icom is never written in v, so the first copy-back zeroes it, and
// the other buses see zero there.
TEST_F(GaussTest, SecondTypeZeroBusFallsToZero) {
  c12.itip(2) = 0;
  c5.vo(2) = {1.0f, 0.0f};
  const GaussOutcome out = iterate(2, tol, 1);
  EXPECT_EQ(out.k, 1);
  EXPECT_EQ(bits(out.err), 0u);
  EXPECT_COMPLEX_BITS(c5.vo(2), 0u, 0u);
  EXPECT_COMPLEX_BITS(c6.v(2), 0u, 0u);
  EXPECT_EQ(c5.vo(1), (Complex{1.0f, 0.0f}));
}

// A swept bus with a zero diagonal (an isolated bus) or a zero start voltage gets NaN in the
// first sweep, and the iteration breaks down there, naming the lowest such bus. The other
// buses keep finite voltages.
TEST_F(GaussTest, NonFiniteVoltageBreaksTheIterationDown) {
  for (const bool isolated : {true, false}) {
    SCOPED_TRACE(isolated ? "isolated bus 3" : "bus 3 starts at zero");
    SetUp();
    c12.itip(3) = 1;
    c4.sc(3) = {0.1f, 0.0f};
    if (isolated) {
      c5.vo(3) = {1.0f, 0.0f};
    } else {
      c1.ybus(3, 3) = {1.0f, -3.0f};
      c5.vo(3) = {};
    }
    const GaussOutcome out = iterate(3, tol, 1);
    EXPECT_EQ(out.end, GaussEnd::kBreakdown);
    EXPECT_EQ(out.bus, 3);
    EXPECT_EQ(out.k, 1);
    EXPECT_TRUE(std::isnan(c5.vo(3).re) && std::isnan(c5.vo(3).im));
    EXPECT_COMPLEX_BITS(c5.vo(2), 0x3f71eb85u, 0xbd851eb8u);  // as in the two-bus sweep 1
  }
}

// An infinite part is as bad as a NaN, and the lowest bus wins: a load of infinite reactive
// power at bus 2 and a NaN one at bus 3 name bus 2. A NaN in the slack bus's powers reaches
// no swept voltage and changes nothing.
TEST_F(GaussTest, BreakdownNamesTheLowestBusAndIgnoresTheSlack) {
  const real inf = std::numeric_limits<real>::infinity();
  const real nan = std::numeric_limits<real>::quiet_NaN();
  c1.ybus(3, 3) = {1.0f, -3.0f};
  c12.itip(3) = 1;
  c5.vo(3) = {1.0f, 0.0f};
  c4.sc(2) = {0.5f, inf};
  c4.sc(3) = {nan, 0.0f};
  GaussOutcome out = iterate(3, tol, 1);
  EXPECT_EQ(out.end, GaussEnd::kBreakdown);
  EXPECT_EQ(out.bus, 2);

  SetUp();
  c4.sg(1) = {nan, inf};
  out = iterate(2, tol, 1);
  EXPECT_EQ(out.end, GaussEnd::kDone);
  EXPECT_EQ(out.k, 4);
}

// The mends: a negative tol makes no sweep; a network that never meets tol stops at the bound.
TEST_F(GaussTest, NegativeTolAndSweepLimitAreReported) {
  GaussOutcome out = iterate(2, -0.0001f, 1);
  EXPECT_EQ(out.end, GaussEnd::kNegativeTolerance);
  EXPECT_EQ(out.k, 0);
  EXPECT_EQ(c5.vo(2), (Complex{1.0f, 0.0f}));

  SetUp();
  out = iterate(2, tol, 1, 3);
  EXPECT_EQ(out.end, GaussEnd::kSweepLimit);
  EXPECT_EQ(out.k, 3);
  EXPECT_EQ(bits(out.err), 0x3a3ff388u);

  // Converging in exactly the last allowed sweep is not cut short.
  SetUp();
  out = iterate(2, tol, 1, 4);
  EXPECT_EQ(out.end, GaussEnd::kDone);
  EXPECT_EQ(out.k, 4);
}

}  // namespace
}  // namespace lf
