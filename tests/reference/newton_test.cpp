// Newton's method on small networks drawn below: its answer meets the power equations (formed
// here anew, from the lines), it stops as soon as the mismatch is under its tolerance, and a
// network it cannot solve gives no answer and says why.

#include "reference/newton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "reference/admittance.h"

namespace lf::reference {
namespace {

using C = std::complex<double>;

// The largest mismatch of voltages `v`, from the line data alone: each line's current at each
// end, (V_from - V_to) / z + y V_from, gives the power leaving each bus.
double largest_mismatch(const Network& net, const std::vector<C>& v) {
  std::vector<C> s(net.buses.size());
  for (const Line& l : net.lines) {
    const C a = v[static_cast<std::size_t>(l.from - 1)], b = v[static_cast<std::size_t>(l.to - 1)];
    s[static_cast<std::size_t>(l.from - 1)] += a * std::conj((a - b) / l.z + l.y * a);
    s[static_cast<std::size_t>(l.to - 1)] += b * std::conj((b - a) / l.z + l.y * b);
  }
  double largest = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Bus& bus = net.buses[i];
    if (bus.kind != BusKind::kSlack)
      largest = std::max(largest, std::abs(bus.s.real() - s[i].real()));
    if (bus.kind == BusKind::kLoad)
      largest = std::max(largest, std::abs(bus.s.imag() - s[i].imag()));
  }
  return largest;
}

//   (1) slack 1.0 ---- z = 0.05 + j0.15 ---- (2) load, or regulated at |V| 1
Network two_bus(BusKind kind, C s) {
  Network net;
  net.buses = {{BusKind::kSlack, 0.0, 1.0}, {kind, s, 1.0}};
  net.lines = {{1, 2, {0.05, 0.15}, 0.0}};
  return net;
}

//   (1) slack 1.06 -- 0.02+j0.06, j0.03 -- (2) regulated 1.0, 0.2 pu -- 0.01+j0.04, j0.02 -- (3)
//   load 0.45 + j0.15 pu
Network three_bus() {
  Network net;
  net.buses = {{BusKind::kSlack, 0.0, 1.06},
               {BusKind::kRegulated, {0.2, 0.2}, 1.0},
               {BusKind::kLoad, {-0.45, -0.15}, 1.0}};
  net.lines = {{1, 2, {0.02, 0.06}, {0, 0.03}}, {2, 3, {0.01, 0.04}, {0, 0.02}}};
  return net;
}

TEST(Newton, AnswersMeetThePowerEquations) {
  const struct {
    const char* name;
    Network net;
  } cases[] = {
      {"two buses, a load of 0.5 + j0.2", two_bus(BusKind::kLoad, {-0.5, -0.2})},
      {"two buses, regulated, 0.3 generated less a load of 0.5",
       two_bus(BusKind::kRegulated, -0.2)},
      {"three buses", three_bus()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NewtonAnswer a = solve_newton(c.net);
    ASSERT_TRUE(a.converged) << a.failure;
    EXPECT_TRUE(a.failure.empty());
    EXPECT_LT(a.largest_mismatch.back(), kNewtonTolerance);
    EXPECT_LT(largest_mismatch(c.net, a.v), 1e-9);
    // Every mismatch before the last was at or above the tolerance: it stops at once.
    for (std::size_t k = 0; k + 1 < a.largest_mismatch.size(); ++k)
      EXPECT_GE(a.largest_mismatch[k], kNewtonTolerance);
    EXPECT_EQ(a.iterations() + 1, static_cast<int>(a.largest_mismatch.size()));
    // The slack bus keeps its voltage; a regulated bus its magnitude.
    EXPECT_EQ(a.v[0], c.net.buses[0].v0);
    for (std::size_t i = 0; i < a.v.size(); ++i) {
      if (c.net.buses[i].kind == BusKind::kRegulated) {
        EXPECT_NEAR(std::abs(a.v[i]), std::abs(c.net.buses[i].v0), 1e-15);
      }
    }
  }
}

// The first worked example of the sweeps, solved exactly: |V2| 0.93904 and -3.969 degrees to
// the sweeps' tolerance, here to double precision in a few iterations (quadratic convergence:
// each mismatch at most about the square of the one before, once close).
TEST(Newton, TwoBusLoadConvergesQuadratically) {
  const NewtonAnswer a = solve_newton(two_bus(BusKind::kLoad, {-0.5, -0.2}));
  ASSERT_TRUE(a.converged);
  EXPECT_LE(a.iterations(), 5);
  EXPECT_NEAR(std::abs(a.v[1]), 0.93904, 5e-5);
  EXPECT_NEAR(std::arg(a.v[1]) * 180 / 3.14159265358979323846, -3.969, 0.005);
  for (std::size_t k = 1; k < a.largest_mismatch.size(); ++k)
    EXPECT_LT(a.largest_mismatch[k], a.largest_mismatch[k - 1]);
}

// The three-bus answer to the last bit, and the mismatches on the way: plain binary64 operations
// in a fixed order, so every machine, compiler and C library gives these bits.
TEST(Newton, GivesTheSameBitsOnEveryBuild) {
  const NewtonAnswer a = solve_newton(three_bus());
  ASSERT_TRUE(a.converged);
  const std::vector<C> v = {{0x1.0f5c28f5c28f6p+0, 0},
                            {0x1.ffff68c5ae57dp-1, 0x1.8984c62a50b01p-9},
                            {0x1.fada9c578e2bbp-1, -0x1.c1b4f9015e9dfp-7}};
  EXPECT_EQ(a.v, v);
  const std::vector<double> mismatch = {0x1.ffffffffffffdp-2, 0x1.e9d2c7789598p-8,
                                        0x1.b8a3f8803p-19, 0x1.0238p-41};
  EXPECT_EQ(a.largest_mismatch, mismatch);
}

// Networks without an answer: a load of 5 + j2 pu beyond what the line carries (the sweeps never
// settle there either), and a bus that no line reaches. Each says why; no voltages are given.
TEST(Newton, NetworkWithoutAnAnswerSaysSo) {
  Network cut = two_bus(BusKind::kLoad, {-0.5, -0.2});
  cut.buses.push_back({BusKind::kLoad, {-0.1, 0}, 1.0});
  const struct {
    const char* name;
    Network net;
    std::string failure;
  } cases[] = {
      {"beyond the line", two_bus(BusKind::kLoad, {-5, -2}),
       "the largest mismatch is still above 1e-10 pu after 30 iterations"},
      {"a bus that no line reaches", cut, "the Jacobian is singular at iteration 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NewtonAnswer a = solve_newton(c.net);
    EXPECT_FALSE(a.converged);
    EXPECT_TRUE(a.v.empty());
    EXPECT_EQ(a.failure, c.failure);
  }
}

// One bus, the slack bus: nothing to solve, no iteration.
TEST(Newton, SlackBusAlone) {
  Network net;
  net.buses = {{BusKind::kSlack, 0.0, 1.06}};
  const NewtonAnswer a = solve_newton(net);
  ASSERT_TRUE(a.converged);
  EXPECT_EQ(a.iterations(), 0);
  EXPECT_EQ(a.v, std::vector<C>{1.06});
}

// Two lines between buses 1 and 2, in either orientation, add up on and off the diagonal.
TEST(Admittance, ParallelLinesAddUp) {
  Network net;
  net.buses.resize(2);
  net.lines = {{1, 2, {0.0, 0.5}, {0, 0.1}}, {2, 1, {0.0, 0.25}, 0.0}};
  const std::vector<C> y = admittance(net);
  // 1/(j0.5) = -j2, 1/(j0.25) = -j4: the diagonal -j2 + j0.1 - j4, the entries between j2 + j4.
  EXPECT_NEAR(std::abs(y[0] - C(0, -5.9)), 0, 1e-15);
  EXPECT_NEAR(std::abs(y[3] - C(0, -5.9)), 0, 1e-15);
  EXPECT_NEAR(std::abs(y[1] - C(0, 6)), 0, 1e-15);
  EXPECT_NEAR(std::abs(y[2] - C(0, 6)), 0, 1e-15);
}

}  // namespace
}  // namespace lf::reference
