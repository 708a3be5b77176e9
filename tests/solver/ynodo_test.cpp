#include "solver/ynodo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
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

class YnodoTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_storage(); }
};

//   1 ----[0.02 + j0.06]---- 2      ysh j0.03 at each end
// Hand-computed: 1/zl = 5 - j15; diagonal 5 - j15 + j0.03 = 5 - j14.97; off-diagonal -5 + j15.
TEST_F(YnodoTest, TwoBusLineGivesTheHandComputedAdmittances) {
  add_line(1, 1, 2, {0.02f, 0.06f}, {0.0f, 0.03f});
  build_ybus(2);
  // 0x40a00000 = 5, 0xc16f851f = -14.97 (nearest float), 0xc0a00000 = -5, 0x41700000 = 15
  EXPECT_COMPLEX_BITS(c1.ybus(1, 1), 0x40a00000u, 0xc16f851fu);
  EXPECT_COMPLEX_BITS(c1.ybus(2, 2), 0x40a00000u, 0xc16f851fu);
  EXPECT_COMPLEX_BITS(c1.ybus(1, 2), 0xc0a00000u, 0x41700000u);
  EXPECT_COMPLEX_BITS(c1.ybus(2, 1), 0xc0a00000u, 0x41700000u);
}

// Impedances with exact reciprocals: 1/(0.5, 0) = (2, +0), 1/(0.25, 0) = (4, +0).
//      line 1: 1 -> 2, zl 0.5, ysh j0.25
//   1 ======== 2
//      line 2: 2 -> 1, zl 0.25, ysh j0.125
// Diagonals hold both lines: 2 + j0.25 + 4 + j0.125; off-diagonals both too: -2 - 4.
TEST_F(YnodoTest, ParallelLinesSumOnAndOffTheDiagonal) {
  add_line(1, 1, 2, {0.5f, 0.0f}, {0.0f, 0.25f});
  add_line(2, 2, 1, {0.25f, 0.0f}, {0.0f, 0.125f});
  build_ybus(2);
  for (integer b = 1; b <= 2; ++b) {
    EXPECT_EQ(c1.ybus(b, b), (Complex{6.0f, 0.375f})) << "bus " << b;
  }
  EXPECT_EQ(c1.ybus(1, 2), (Complex{-6.0f, 0.0f}));
  EXPECT_EQ(c1.ybus(2, 1), (Complex{-6.0f, 0.0f}));
}

// The sum is rounded after each line, in line order, with terms whose order shows:
//   line 1: 1 -> 2, zl 1      line 2: 2 -> 3, zl 1      lines 3, 4: 2 -> 1 and 1 -> 2, zl 2^24
// Hand-computed: -1 - 2^-24 is a tie that rounds to even, -1, and so again: -1 (0xbf800000).
// The last two lines first would give -2^-23 - 1 (0xbf800001), as would one rounding at the end.
TEST_F(YnodoTest, ParallelSumsRoundInLineOrder) {
  add_line(1, 1, 2, {1.0f, 0.0f}, {});
  add_line(2, 2, 3, {1.0f, 0.0f}, {});
  add_line(3, 2, 1, {0x1p24f, 0.0f}, {});
  add_line(4, 1, 2, {0x1p24f, 0.0f}, {});
  build_ybus(3);
  EXPECT_EQ(bits(c1.ybus(1, 2).re), 0xbf800000u);
  EXPECT_EQ(bits(c1.ybus(2, 1).re), 0xbf800000u);
  EXPECT_EQ(c1.ybus(1, 2).im, 0.0f);
  EXPECT_EQ(c1.ybus(2, 3), (Complex{-1.0f, 0.0f}));
}

// A line from bus 1 to itself adds its terms to that diagonal like any line and has no
// off-diagonal entry, so nothing overwrites the diagonal.
//   line 1: 1 -> 1, zl 0.5, ysh j0.25      line 2: 1 -> 2, zl 0.25
//   ybus(1,1) = 2 + j0.25 + 4; ybus(2,2) = 4; ybus(1,2) = -4.
TEST_F(YnodoTest, SelfLoopLineAddsToItsDiagonalOnly) {
  add_line(1, 1, 1, {0.5f, 0.0f}, {0.0f, 0.25f});
  add_line(2, 1, 2, {0.25f, 0.0f}, {});
  build_ybus(2);
  EXPECT_EQ(c1.ybus(1, 1), (Complex{6.0f, 0.25f}));
  EXPECT_EQ(c1.ybus(2, 2), (Complex{4.0f, 0.0f}));
  EXPECT_EQ(c1.ybus(1, 2), (Complex{-4.0f, 0.0f}));
  EXPECT_EQ(c1.ybus(2, 1), (Complex{-4.0f, 0.0f}));
}

// zl = (+0, 0.5): 1/zl = (+0, -2); (-1, -0)/zl = (-0, 2), the dividend's -0 reaching the real
// part. The split keeps both signs of zero and the printout shows them.
TEST_F(YnodoTest, PurelyReactiveLineKeepsItsSignedZeros) {
  add_line(1, 1, 2, {0.0f, 0.5f}, {});
  build_ybus(2);
  split_ybus(2);
  EXPECT_COMPLEX_BITS(c1.ybus(1, 1), 0x00000000u, 0xc0000000u);
  EXPECT_COMPLEX_BITS(c1.ybus(1, 2), 0x80000000u, 0x40000000u);
  EXPECT_COMPLEX_BITS(c1.ybus(2, 1), 0x80000000u, 0x40000000u);
  EXPECT_EQ(bits(c10.yr(1, 1)), 0x00000000u);
  EXPECT_EQ(bits(c10.yr(1, 2)), 0x80000000u);
  EXPECT_EQ(bits(c10.yi(1, 2)), 0x40000000u);

  test::ReportCapture capture;
  print_ybus(2);
  const auto out = capture.lines();
  ASSERT_GE(out.console.size(), 5u);
  EXPECT_EQ(out.console[3], "    0.0000   -0.0000");
  EXPECT_EQ(out.console[4], "   -2.0000    2.0000");
}

// Bus 3 is reached by no line: its row and column stay (+0, +0).
TEST_F(YnodoTest, IsolatedBusKeepsZeros) {
  add_line(1, 1, 2, {0.5f, 0.0f}, {});
  c1.ybus(3, 3) = {7.0f, 7.0f};  // left over: the clear must remove it
  build_ybus(3);
  for (integer j = 1; j <= 3; ++j) {
    EXPECT_COMPLEX_BITS(c1.ybus(3, j), 0u, 0u);
    EXPECT_COMPLEX_BITS(c1.ybus(j, 3), 0u, 0u);
  }
}

TEST_F(YnodoTest, ZeroImpedanceGivesNaNAtBothEnds) {
  add_line(1, 1, 2, {}, {});
  add_line(2, 2, 3, {0.5f, 0.0f}, {});
  build_ybus(3);
  for (const auto& [i, j] : {std::pair{1, 1}, {2, 2}, {1, 2}, {2, 1}}) {
    EXPECT_TRUE(std::isnan(c1.ybus(i, j).re) && std::isnan(c1.ybus(i, j).im)) << i << "," << j;
  }
  EXPECT_EQ(c1.ybus(3, 3), (Complex{2.0f, 0.0f}));
  EXPECT_EQ(c1.ybus(2, 3), (Complex{-2.0f, 0.0f}));
}

// Lines beyond inte play no part; nm of 0 builds nothing.
TEST_F(YnodoTest, OnlyLinesUpToInteAndBusesUpToNmCount) {
  add_line(1, 1, 2, {0.5f, 0.0f}, {});
  c2.pl(2) = 1;
  c2.ql(2) = 2;
  c2a.zl(2) = {0.25f, 0.0f};  // line 2 exists in storage only; inte stays 1
  build_ybus(2);
  EXPECT_EQ(c1.ybus(1, 1), (Complex{2.0f, 0.0f}));
  EXPECT_EQ(c1.ybus(1, 2), (Complex{-2.0f, 0.0f}));

  clear_storage();
  add_line(1, 1, 2, {0.5f, 0.0f}, {});
  c1.ybus(1, 1) = {9.0f, 9.0f};
  build_ybus(0);
  EXPECT_EQ(c1.ybus(1, 1), (Complex{9.0f, 9.0f}));
}

// --- printout ------------------------------------------------------------------------------

TEST_F(YnodoTest, TwoBusPrintoutGroupsThreeStatementsPerChannel) {
  add_line(1, 1, 2, {0.02f, 0.06f}, {0.0f, 0.03f});
  build_ybus(2);
  split_ybus(2);
  test::ReportCapture capture;
  print_ybus(2);
  const auto out = capture.lines();
  const std::vector<std::string> expected = {
      "",
      " LA MATRIZ DE ADMITANCIAS ES:",
      "",
      "    5.0000   -5.0000",
      "  -14.9700   15.0000",
      "",
      "   -5.0000    5.0000",
      "   15.0000  -14.9700",
      "",
  };
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.results, expected);
}

// The imaginary parts of a chain matrix, all +0: the first eight columns, then the rest of a
// row of 9 or 15.
const std::string kImaginary8 =
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000";
const std::string kImaginary9Tail = "   0.0000";
const std::string kImaginary15Tail =
    "   0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000";

// The matrix of each chain after its heading: per bus the real parts on two lines, the
// imaginary parts on two more, an empty line.
// clang-format off
const std::vector<std::string> kChain9 = {
    "    2.0000   -2.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000",
    kImaginary8, kImaginary9Tail, "",
    "   -2.0000    4.0000   -2.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000",
    kImaginary8, kImaginary9Tail, "",
    "    0.0000   -2.0000    4.0000   -2.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000",
    kImaginary8, kImaginary9Tail, "",
    "    0.0000    0.0000   -2.0000    4.0000   -2.0000    0.0000    0.0000    0.0000",
    "   0.0000",
    kImaginary8, kImaginary9Tail, "",
    "    0.0000    0.0000    0.0000   -2.0000    4.0000   -2.0000    0.0000    0.0000",
    "   0.0000",
    kImaginary8, kImaginary9Tail, "",
    "    0.0000    0.0000    0.0000    0.0000   -2.0000    4.0000   -2.0000    0.0000",
    "   0.0000",
    kImaginary8, kImaginary9Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000   -2.0000    4.0000   -2.0000",
    "   0.0000",
    kImaginary8, kImaginary9Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000   -2.0000    4.0000",
    "  -2.0000",
    kImaginary8, kImaginary9Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000   -2.0000",
    "   2.0000",
    kImaginary8, kImaginary9Tail, "",
};
const std::vector<std::string> kChain15 = {
    "    2.0000   -2.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "   -2.0000    4.0000   -2.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000   -2.0000    4.0000   -2.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000   -2.0000    4.0000   -2.0000    0.0000    0.0000    0.0000",
    "   0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000   -2.0000    4.0000   -2.0000    0.0000    0.0000",
    "   0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000   -2.0000    4.0000   -2.0000    0.0000",
    "   0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000   -2.0000    4.0000   -2.0000",
    "   0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000   -2.0000    4.0000",
    "  -2.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000   -2.0000",
    "   4.0000   -2.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "  -2.0000    4.0000   -2.0000    0.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000   -2.0000    4.0000   -2.0000    0.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000    0.0000   -2.0000    4.0000   -2.0000    0.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000    0.0000    0.0000   -2.0000    4.0000   -2.0000    0.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000    0.0000    0.0000    0.0000   -2.0000    4.0000   -2.0000",
    kImaginary8, kImaginary15Tail, "",
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
    "   0.0000    0.0000    0.0000    0.0000    0.0000   -2.0000    2.0000",
    kImaginary8, kImaginary15Tail, "",
};
// clang-format on

// Rows of nm > 8 continue on a second line that starts in column 1 with the ninth field.
// A chain 1-2-...-nm of lines with zl 0.5 (admittance 2): diagonal 4 inside the chain, 2 at
// its ends, -2 beside the diagonal, zeros elsewhere.
struct WideCase {
  int nm;
  const std::vector<std::string>* matrix;
};
void PrintTo(const WideCase& c, std::ostream* os) {
  *os << c.nm;
}

class YnodoWideTest : public YnodoTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(YnodoWideTest, RowsContinueOnASecondLine) {
  const int nm = GetParam().nm;
  for (int l = 1; l < nm; ++l) {
    add_line(l, l, l + 1, {0.5f, 0.0f}, {});
  }
  build_ybus(nm);
  split_ybus(nm);
  test::ReportCapture capture;
  print_ybus(nm);
  const auto out = capture.lines();

  std::vector<std::string> expected = {"", " LA MATRIZ DE ADMITANCIAS ES:", ""};
  expected.insert(expected.end(), GetParam().matrix->begin(), GetParam().matrix->end());
  ASSERT_EQ(out.console.size(), 3u + 5u * nm);
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.results, expected);
}

INSTANTIATE_TEST_SUITE_P(NineAndFifteenBuses, YnodoWideTest,
                         ::testing::Values(WideCase{9, &kChain9}, WideCase{15, &kChain15}));

TEST_F(YnodoTest, NoBusesPrintsTheHeadingAlone) {
  test::ReportCapture capture;
  print_ybus(0);
  const auto out = capture.lines();
  const std::vector<std::string> expected = {"", " LA MATRIZ DE ADMITANCIAS ES:", ""};
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.results, expected);
}

}  // namespace
}  // namespace lf
