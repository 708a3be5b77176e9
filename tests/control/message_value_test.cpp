// A float in a message as glibc's %.6e and %.6E write it, whatever the C library, the C++
// library or the hardware's conversion would give: a NaN keeps its sign.

#include "control/message_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace lf {
namespace {

TEST(ExponentText, WritesAsGlibcPrintfDoes) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Row {
    float value;
    const char* lower;  // %.6e
    const char* upper;  // %.6E
  };
  // clang-format off
  const Row rows[] = {
      {1e-4f,                            "1.000000e-04",  "1.000000E-04"},  // the float nearest
      {-100.0f,                          "-1.000000e+02", "-1.000000E+02"},
      {0.0f,                             "0.000000e+00",  "0.000000E+00"},
      {-0.0f,                            "-0.000000e+00", "-0.000000E+00"},
      {std::numeric_limits<float>::max(), "3.402823e+38", "3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298e-45", "1.401298E-45"},
      {kInf,                             "inf",           "INF"},
      {-kInf,                            "-inf",          "-INF"},
      {std::bit_cast<float>(0x7fc00000u), "nan",          "NAN"},
      {std::bit_cast<float>(0xffc00000u), "-nan",         "-NAN"},   // the default NaN of x86
      {std::bit_cast<float>(0xff800001u), "-nan",         "-NAN"},   // signalling, a payload
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lower);
    EXPECT_EQ(exponent_text(r.value, false), r.lower);
    EXPECT_EQ(exponent_text(r.value, true), r.upper);
  }
}

}  // namespace
}  // namespace lf
