#include "flows/poten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "network/storage.h"
#include "support/bits.h"
#include "support/capture.h"
#include "support/storage.h"

namespace lf {
namespace {

using test::add_line;
using test::bits;

class PotenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_storage();
    c7.pbase = 100.0f;
  }
};

const std::vector<std::string> kHeading = {
    "",
    "         El flujo de potencia (MVA) entre lineas es:",
    " Np  Nq   Potencia Compleja  Nq  Np    Potencia Compleja",
    " " + std::string(55, '-'),
};

std::vector<std::string> report(std::vector<std::string> rows, const std::string& losses) {
  std::vector<std::string> all = kHeading;
  all.insert(all.end(), rows.begin(), rows.end());
  all.insert(all.end(), {"", "         Las perdidas de potencia de transmision son:", losses});
  return all;
}

//   1 (1 + j0) ----[0.02 + j0.06, ysh j0.03]---- 2 (0.95 - j0.05)
// Hand-computed: x = (1, -0.47), s(1) = (100.00002, 47.00002); x1 = (-0.9985, 0.5285),
// sb(1) = (-97.50001, -45.21502); losses 2.5000076 and 1.7850037.
TEST_F(PotenTest, HandComputedLine) {
  add_line(1, 1, 2, {0.02f, 0.06f}, {0.0f, 0.03f});
  c5.vo(1) = {1.0f, 0.0f};
  c5.vo(2) = {0.95f, -0.05f};
  LineFlows flows;
  line_flows(flows);
  EXPECT_COMPLEX_BITS(flows.s(1), 0x42c80002u, 0x423c0005u);
  EXPECT_COMPLEX_BITS(flows.sb(1), 0xc2c30001u, 0xc234dc2du);
  EXPECT_COMPLEX_BITS(transmission_losses(flows), 0x40200020u, 0x3fe47b00u);

  test::ReportCapture capture;
  poten();
  const auto out = capture.lines();
  // cols 1-3, 5-7, 8-17, 18-27, 29-31, 33-35, 37-46, 47-56
  const auto expected = report({"  1   2  100.0000   47.0000   2   1   -97.5000  -45.2150"},
                               "         Perdidas =     2.50001       1.78500  (MVA)");
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.results, expected);
}

TEST_F(PotenTest, NoLinesGivePositiveZeroLosses) {
  test::ReportCapture capture;
  poten();
  const auto out = capture.lines();
  const auto expected = report({}, "         Perdidas =     0.00000       0.00000  (MVA)");
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.results, expected);
  LineFlows flows;
  EXPECT_COMPLEX_BITS(transmission_losses(flows), 0u, 0u);
}

// Equal end voltages and no shunt: no current, four positive zeros.
TEST_F(PotenTest, EqualVoltagesCarryNothing) {
  add_line(1, 1, 2, {0.1f, 0.2f}, {});
  c5.vo(1) = {1.0f, 0.0f};
  c5.vo(2) = {1.0f, 0.0f};
  LineFlows flows;
  line_flows(flows);
  EXPECT_COMPLEX_BITS(flows.s(1), 0u, 0u);
  EXPECT_COMPLEX_BITS(flows.sb(1), 0u, 0u);
}

// Two lines between the same buses each get their own row from their own impedance, and a
// line from a bus to itself carries only its shunt current, the same at both ends.
//   line 1: 1 -> 2, zl 0.5          line 2: 2 -> 1, zl 0.25          line 3: 2 -> 2, ysh j0.5
// vo(1) = 1, vo(2) = 0.5: line 1 carries (1 - 0.5)/0.5 = 1 pu, line 2 (0.5 - 1)/0.25 = -2 pu
// from bus 2; line 3 x = j0.5 * 0.5 = j0.25, s = 0.5 * conj(j0.25) = -j0.125 pu.
TEST_F(PotenTest, ParallelAndSelfLoopLinesGetTheirOwnRows) {
  add_line(1, 1, 2, {0.5f, 0.0f}, {});
  add_line(2, 2, 1, {0.25f, 0.0f}, {});
  add_line(3, 2, 2, {0.5f, 0.0f}, {0.0f, 0.5f});
  c5.vo(1) = {1.0f, 0.0f};
  c5.vo(2) = {0.5f, 0.0f};
  LineFlows flows;
  line_flows(flows);
  EXPECT_EQ(flows.s(1), (Complex{100.0f, 0.0f}));
  EXPECT_EQ(flows.sb(1), (Complex{-50.0f, 0.0f}));
  EXPECT_EQ(flows.s(2), (Complex{-100.0f, 0.0f}));
  EXPECT_EQ(flows.sb(2), (Complex{200.0f, 0.0f}));
  EXPECT_EQ(flows.s(3), (Complex{0.0f, -12.5f}));
  EXPECT_EQ(flows.sb(3), flows.s(3));
  EXPECT_EQ(transmission_losses(flows), (Complex{150.0f, -25.0f}));
}

// A zero impedance gives NaN in its own row and in the losses only.
TEST_F(PotenTest, ZeroImpedanceSpoilsItsRowAndTheLosses) {
  add_line(1, 1, 2, {}, {});
  add_line(2, 1, 2, {0.5f, 0.0f}, {});
  c5.vo(1) = {1.0f, 0.0f};
  c5.vo(2) = {0.5f, 0.0f};
  test::ReportCapture capture;
  poten();
  const auto out = capture.lines();
  ASSERT_EQ(out.console.size(), 9u);
  EXPECT_EQ(out.console[4], "  1   2       NaN       NaN   2   1        NaN       NaN");
  EXPECT_EQ(out.console[5], "  1   2  100.0000    0.0000   2   1   -50.0000   -0.0000");
  EXPECT_EQ(out.console[8], "         Perdidas =         NaN           NaN  (MVA)");
}

}  // namespace
}  // namespace lf
