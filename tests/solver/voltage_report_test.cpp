#include "solver/voltage_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/storage.h"
#include "support/bits.h"
#include "support/capture.h"
#include "support/storage.h"

namespace lf {
namespace {

using test::bits;

// atan2 in the extended format times 57.29564666748046875, rounded once:
struct AngleCase {
  Complex v;
  std::uint32_t angle_bits;
  const char* shown;  // f8.3
};

// clang-format off
const AngleCase kAngles[] = {
    {{1.0f, 0.0f},   0x00000000u, "   0.000"},  // on the axis
    {{1.0f, -0.0f},  0x80000000u, "  -0.000"},  // atan2(-0, 1) = -0 keeps its sign
    {{0.0f, 1.0f},   0x42b3ffe5u, "  90.000"},  // 89.99979
    {{0.0f, -1.0f},  0xc2b3ffe5u, " -90.000"},
    {{-1.0f, 0.0f},  0x4333ffe5u, " 180.000"},  // 179.99959
    {{-1.0f, -0.0f}, 0xc333ffe5u, "-180.000"},
    {{0.0f, 0.0f},   0x00000000u, "   0.000"},  // a second type-0 bus left at zero
};
// clang-format on

TEST(AngleDegrees, EdgeCases) {
  for (const auto& c : kAngles) {
    SCOPED_TRACE(std::to_string(c.v.re) + ", " + std::to_string(c.v.im));
    EXPECT_EQ(bits(angle_degrees(c.v)), c.angle_bits);
  }
}

TEST(PrintVoltages, RowsOnBothChannels) {
  clear_storage();
  Array1<Complex, kMaxBus> volts;
  volts(1) = {1.0f, 0.0f};
  volts(2) = {0.9367834f, -0.0649951f};  // the two-bus network of gauss_test.cpp after four sweeps
  volts(3) = {-1.0f, -0.0f};
  volts(4) = {0.0f, 0.0f};
  test::ReportCapture capture;
  print_voltages(4, 4, volts);
  const auto out = capture.lines();
  const std::vector<std::string> expected = {
      std::string(75, '-'),
      "    Los Voltajes en la iteracion k=     4",
      "",
      "    Nodo    Magnitud    Angulo",
      "      1     1.00000     0.000",
      "      2     0.93904    -3.969",
      "      3     1.00000  -180.000",
      "      4     0.00000     0.000",
  };
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.results, expected);
}

}  // namespace
}  // namespace lf
