// The decimal reader that stands in for from_chars where the C++ library lacks it: the same
// grammar whichever path reads the digits, and strtod's values out of range.

#include "network/decimal_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace lf {
namespace {

// The decimal point needs a digit on only one side, so "1." and ".25" are read, but "." alone is
// refused.
TEST(DecimalDouble, TakesDecimalFormsWholeAndNothingElse) {
  struct Row {
    const char* text;
    double value;
  };
  // Naming Row in the first element fixes the list's type; the bare braces after it could not be
  // deduced alone.
  for (const Row& r : {Row{"0", 0.0},
                       {"-2.5", -2.5},
                       {"1.", 1.0},
                       {".25", 0.25},
                       {"1e3", 1e3},
                       {"1E+3", 1e3},
                       {"7.5e-1", 0.75},
                       {"0.1", 0.1},
                       {"206.39", 206.39},
                       {"1e400", std::numeric_limits<double>::infinity()},
                       {"1e-400", 0.0}}) {
    SCOPED_TRACE(r.text);
    // ASSERT leaves the test on an empty result, before the next line dereferences it.
    ASSERT_TRUE(decimal_double(r.text).has_value());
    // Equality is exact, so "0.1" must give the same double as the compiler's literal.
    EXPECT_EQ(*decimal_double(r.text), r.value);
  }
  // "1 " and "1.2.3" begin with a valid number and are refused for what follows it.
  for (const char* bad : {"", "-", ".", "e3", "1e", "1e+", "+1", " 1", "1 ", "0x10", "inf", "nan",
                          "1.2.3", "1d0", "--1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decimal_double(bad).has_value());
  }
  // A subnormal and the halfway cases round as the C library's correctly rounded reader does.
  for (const char* text : {"4.9406564584124654e-324", "2.2250738585072011e-308", "9007199254740993",
                           "0.30000000000000004441"}) {
    SCOPED_TRACE(text);
    // 9007199254740993 is 2^53 + 1, midway between two doubles; the tie goes to the even one,
    // 9007199254740992.
    EXPECT_EQ(*decimal_double(text), std::strtod(text, nullptr));
  }
}

TEST(ScanDecimal, TakesTheNumberThatBeginsTheText) {
  struct Row {
    const char* text;
    // Whether 'd' may introduce an exponent: "1d-2" scans as 1 character without it, 4 with it.
    bool d_exponent;
    std::size_t length;
    // Set when an exponent letter has no digits after it; length then still covers the letter and
    // sign, 3 for "1e-x".
    bool malformed;
  };
  // A leading minus gives length 0 here, though decimal_double reads "-2.5".
  for (const Row& r : {Row{"12", false, 2, false},
                       {"1.5e3x", false, 5, false},
                       {".5", false, 2, false},
                       {"2.", false, 2, false},
                       {"1.2.3", false, 3, false},
                       {"1d-2", false, 1, false},
                       {"1d-2", true, 4, false},
                       {"1E+", false, 3, true},
                       {"1e-x", false, 3, true},
                       {".", false, 0, false},
                       {"e5", false, 0, false},
                       {"-1", false, 0, false},
                       {"", false, 0, false}}) {
    SCOPED_TRACE(r.text);
    const DecimalScan n = scan_decimal(r.text, r.d_exponent);
    EXPECT_EQ(n.length, r.length);
    EXPECT_EQ(n.malformed, r.malformed);
  }
}

}  // namespace
}  // namespace lf
