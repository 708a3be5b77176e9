/*
 * Checks that the line and bus tables come out identically on both report channels, and that
 * printing the bus table also divides the powers in c4 by c7.pbase in place. The fixture loads a
 * small network into global storage; a test then opens a capture, prints, and compares the
 * captured lines with literal rows. Since the division overwrites its input, storage must be
 * refilled before another print can start from MVA again.
 */
#include "input/echo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "network/storage.h"
#include "solver/report_capture.h"
#include "solver/test_support.h"

namespace lf {
namespace {

using test::bits;

// The bundled three-bus example as the reader leaves it (powers in MVA):
//   3 2 0.0001 100 1
//   1 2 (0.02,0.06) (0.0,0.03)
//   2 3 (0.01,0.04) (0.0,0.02)
//   (0,0) (0,0) (1.06,0) 0
//   (40,30) (20,10) (1,0) 2
//   (0,0) (45,15) (1,0) 1
class EchoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bus 1's powers and type and sg(3) are not assigned below, so the zeros the bus table shows
    // for them rest on this clear.
    clear_storage();
    c7.pbase = 100.0f;
    test::add_line(1, 1, 2, {0.02f, 0.06f}, {0.0f, 0.03f});
    test::add_line(2, 2, 3, {0.01f, 0.04f}, {0.0f, 0.02f});
    c5.vo(1) = {1.06f, 0.0f};
    c5.vo(2) = {1.0f, 0.0f};
    c5.vo(3) = {1.0f, 0.0f};
    c4.sg(2) = {40.0f, 30.0f};
    c4.sc(2) = {20.0f, 10.0f};
    c4.sc(3) = {45.0f, 15.0f};
    c12.itip(2) = 2;
    c12.itip(3) = 1;
  }
};

// The first entry carries the fixture's line count; a test with another count must replace it.
const std::vector<std::string> kLineTableHead = {
    "     NUMERO DE ENLACES    2",
    "     NOP A NOQ        Impedancia       Admitancia shunt",
    "     " + std::string(50, '-'),
};

const std::vector<std::string> kBusTableHead = {
    "",
    "    " + std::string(68, '-'),
    "    Nodo      Potencia          Potencia              Voltaje      Tipo",
    "      i       Generada          de Carga              Inicial    de Nodo",
    "    " + std::string(68, '-'),
};

TEST_F(EchoTest, ThreeBusTablesShowMvaAndThePowersBecomePerUnit) {
  test::ReportCapture capture;
  print_line_table();
  print_bus_table(3);
  const auto out = capture.lines();
  std::vector<std::string> expected = kLineTableHead;
  expected.insert(expected.end(), {
                                      //  5-7   11-13   16-25     26-35      38-46    47-55
                                      "      1     2      0.0200    0.0600     0.0000   0.0300",
                                      "      2     3      0.0100    0.0400     0.0000   0.0200",
                                  });
  expected.insert(expected.end(), kBusTableHead.begin(), kBusTableHead.end());
  expected.insert(expected.end(),
                  {
                      "     1    0.0000    0.0000    0.0000    0.0000     1.06     0.00     0",
                      "     2   40.0000   30.0000   20.0000   10.0000     1.00     0.00     2",
                      "     3    0.0000    0.0000   45.0000   15.0000     1.00     0.00     1",
                  });
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.results, expected);

  // Per unit of 100 MVA from here on: each part the float nearest to the decimal quotient.
  EXPECT_EQ(c4.sg(2), (Complex{0.4f, 0.3f}));
  EXPECT_EQ(c4.sc(2), (Complex{0.2f, 0.1f}));
  EXPECT_EQ(c4.sc(3), (Complex{0.45f, 0.15f}));
  // Compared by bits because == would also accept -0: a zero power over 100 must stay +0.
  EXPECT_COMPLEX_BITS(c4.sg(1), 0u, 0u);
  // Nothing else changes.
  EXPECT_EQ(c5.vo(1), (Complex{1.06f, 0.0f}));
  EXPECT_EQ(c7.pbase, 100.0f);
}

TEST_F(EchoTest, NoLinesAndNoBusesPrintTheHeadingsAlone) {
  // Both lines stay in storage; the count alone keeps them out of the table.
  c7.inte = 0;
  test::ReportCapture capture;
  print_line_table();
  print_bus_table(0);
  const auto out = capture.lines();
  std::vector<std::string> expected = kLineTableHead;
  expected[0] = "     NUMERO DE ENLACES    0";
  expected.insert(expected.end(), kBusTableHead.begin(), kBusTableHead.end());
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.results, expected);
  EXPECT_EQ(c4.sg(2), (Complex{40.0f, 30.0f}));  // nothing converted
}

// pbase 1 leaves the powers, a negative pbase flips their signs, a zero pbase gives NaN; the
// table always shows the values as read.
TEST_F(EchoTest, ConversionFollowsTheQuotientByPbase) {
  struct Case {
    real pbase;
    Complex sg2;
  };
  for (const Case& c : {Case{1.0f, {40.0f, 30.0f}}, Case{-100.0f, {-0.4f, -0.3f}}}) {
    // The previous case left its powers divided, so they are reloaded; pbase is set afterwards
    // because SetUp puts it back to 100.
    SetUp();
    c7.pbase = c.pbase;
    test::ReportCapture capture;
    print_bus_table(3);
    const auto out = capture.lines();
    // The heading takes indexes 0 to 4 and bus 1 index 5, so bus 2 is at 6.
    EXPECT_EQ(out.console[6],
              "     2   40.0000   30.0000   20.0000   10.0000     1.00     0.00     2");
    EXPECT_EQ(c4.sg(2), c.sg2) << c.pbase;
  }
  SetUp();
  c7.pbase = 0.0f;
  {
    test::ReportCapture capture;
    print_bus_table(3);
  }
  // A real division of 40 by 0 would give infinity; NaN is expected in both parts even for this
  // nonzero power.
  EXPECT_TRUE(std::isnan(c4.sg(2).re) && std::isnan(c4.sg(2).im));
  EXPECT_TRUE(std::isnan(c4.sc(1).re) && std::isnan(c4.sc(1).im));
}

}  // namespace
}  // namespace lf
