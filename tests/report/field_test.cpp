#include "report/field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/bits.h"

namespace lf {
namespace {

// "F9.4" for SCOPED_TRACE.
std::string field_name(int w, int d) {
  std::string name = "F";
  name += std::to_string(w);
  name += '.';
  name += std::to_string(d);
  return name;
}

struct DecimalCase {
  real value;
  int w;
  int d;
  const char* expected;
};

// clang-format off
const DecimalCase kDecimalCases[] = {
    {0.0f,            8, 2, "    0.00"},
    {0.125f,          8, 2, "    0.13"},    // exact tie: away from zero
    {-0.125f,         8, 2, "   -0.13"},
    {test::from_bits(0x3DFFFFFFu), 8, 2, "    0.12"},  // 0.1249999925...: float below 0.125
    {test::from_bits(0x3E000001u), 8, 2, "    0.13"},  // 0.1250000074...: float above
    {9.999f,          8, 2, "   10.00"},    // 9.99899959564208984375: carry adds a digit
    {99999.99f,       8, 2, "99999.99"},    // 99999.9921875
    {100000.0f,       8, 2, "********"},
    {-10000.0f,       8, 2, "********"},
    {-9999.995f,      8, 2, "********"},    // -9999.9951171875: the carry no longer fits
    {-9999.99f,       8, 2, "-9999.99"},
    {0.0625f,         8, 3, "   0.063"},
    {0.9995f,         8, 3, "   0.999"},    // 0.999499976634979248046875: just below the tie
    {57.29578f,       8, 3, "  57.296"},
    {-179.99999f,     8, 3, "-180.000"},    // -179.9999847412109375
    {-999.9999f,      8, 3, "********"},    // -999.9998779296875
    {6.25f,           9, 4, "   6.2500"},
    {0.03125f,        9, 4, "   0.0313"},
    {0.00006f,        9, 4, "   0.0001"},    // first digit beyond the field, rounds up
    {0.00005f,        9, 4, "   0.0000"},    // 0.0000499999987...: just below the tie
    {-0.00004f,       9, 4, "  -0.0000"},    // negative, shows as zero
    {-0.0f,           9, 4, "  -0.0000"},
    {1.00005f,        9, 4, "   1.0000"},    // 1.00004994869232177734375
    {-1000.0f,        9, 4, "*********"},
    {-999.99f,        9, 4, "-999.9900"},    // widest negative value of F9.4
    {0.0099996f,      9, 4, "   0.0100"},    // carry past D1 takes the last zero after the point
    {0.099951f,       9, 4, "   0.1000"},    // ... and the only one
    {-12.3456f,      10, 4, "  -12.3456"},
    {99999.99f,      10, 4, "99999.9922"},
    {1.05f,          10, 5, "   1.05000"},   // 1.0499999523162841796875
    {0.015625f,      10, 5, "   0.01563"},
    {9999.999f,      10, 5, "9999.99902"},   // 9999.9990234375
    {-1000.0f,       10, 5, "**********"},
    {123456.7f,      12, 5, "123456.70313"}, // 123456.703125: exact tie, away from zero
    {-99999.99f,     12, 5, "-99999.99219"}, // -99999.9921875
    {1e-45f,          9, 4, "   0.0000"},    // smallest subnormal
    {-1e-45f,         9, 4, "  -0.0000"},
    {3.0e38f,        12, 5, "************"},
    {0.5f,            8, 0, "      1."},     // k = 0 with E = 0: one unit before the point
    {0.4f,            8, 0, "      0."},
};
// clang-format on

TEST(DecimalField, WorkedValues) {
  for (const DecimalCase& c : kDecimalCases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + field_name(c.w, c.d));
    EXPECT_EQ(decimal_field(c.value, c.w, c.d), c.expected);
  }
}

TEST(DecimalField, SpecialValues) {
  const real nan = std::numeric_limits<real>::quiet_NaN();
  const real inf = std::numeric_limits<real>::infinity();
  struct Row {
    int w, d;
    const char *nan, *plus, *minus;
  };
  // clang-format off
  const Row rows[] = {
      {8, 2,  "     NaN",     "    +Inf",     "    -Inf"},
      {8, 3,  "     NaN",     "    +Inf",     "    -Inf"},
      {9, 4,  "      NaN",    "+Infinity",    "-Infinity"},
      {10, 4, "       NaN",   " +Infinity",   " -Infinity"},
      {10, 5, "       NaN",   " +Infinity",   " -Infinity"},
      {12, 5, "         NaN", "   +Infinity", "   -Infinity"},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(field_name(r.w, r.d));
    EXPECT_EQ(decimal_field(nan, r.w, r.d), r.nan);
    EXPECT_EQ(decimal_field(-nan, r.w, r.d), r.nan);  // sign bit set, still unsigned
    EXPECT_EQ(decimal_field(test::from_bits(0xFFC00001u), r.w, r.d), r.nan);
    EXPECT_EQ(decimal_field(inf, r.w, r.d), r.plus);
    EXPECT_EQ(decimal_field(-inf, r.w, r.d), r.minus);
  }
}

TEST(IntegerField, Table) {
  struct Row {
    integer value;
    const char *i3, *i4;
  };
  // clang-format off
  const Row rows[] = {
      {0,     "  0", "   0"},
      {7,     "  7", "   7"},
      {-5,    " -5", "  -5"},
      {999,   "999", " 999"},
      {-99,   "-99", " -99"},
      {-100,  "***", "-100"},
      {1000,  "***", "1000"},
      {10000, "***", "****"},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(integer_field(r.value, 3), r.i3);
    EXPECT_EQ(integer_field(r.value, 4), r.i4);
  }
  EXPECT_EQ(integer_field(std::numeric_limits<integer>::min(), 12), " -2147483648");
  EXPECT_EQ(integer_field(std::numeric_limits<integer>::min(), 11), "-2147483648");
  EXPECT_EQ(integer_field(std::numeric_limits<integer>::min(), 10), "**********");
}

// ---------------------------------------------------------------------------------------------
// Reference: the exact decimal expansion of a float from its integer significand and binary
// exponent, with a small big integer of base 10^9 limbs; then rounding half away from zero.

class BigDecimal {
 public:
  explicit BigDecimal(std::uint32_t m) : limbs_{m % kBase, m / kBase} { trim(); }
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      const std::string part = std::to_string(limbs_[i]);
      text += std::string(9 - part.size(), '0') + part;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  void trim() {
    while (limbs_.size() > 1 && limbs_.back() == 0)
      limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// The exact value of |x| as integer digits and fraction digits.
struct Exact {
  std::string whole;     // no leading zeros; "0" for a value below 1
  std::string fraction;  // all fraction digits, possibly empty
};

Exact exact_expansion(real x) {
  const std::uint32_t bits = test::bits(x) & 0x7FFFFFFFu;
  const std::uint32_t biased = bits >> 23;
  std::uint32_t m = bits & 0x7FFFFFu;
  int e = -149;  // |x| = m * 2^e
  if (biased != 0) {
    m |= 0x800000u;
    e = static_cast<int>(biased) - 150;
  }
  BigDecimal n(m);
  int fraction_digits = 0;
  if (e >= 0) {
    for (int i = 0; i < e; ++i)
      n.multiply(2);
  } else {
    for (int i = 0; i < -e; ++i)
      n.multiply(5);  // m * 2^e = m * 5^-e / 10^-e
    fraction_digits = -e;
  }
  std::string all = n.digits();
  if (static_cast<int>(all.size()) <= fraction_digits) {
    all.insert(0, static_cast<std::size_t>(fraction_digits) - all.size() + 1, '0');
  }
  const std::size_t split = all.size() - static_cast<std::size_t>(fraction_digits);
  std::string fraction = all.substr(split);
  fraction.erase(fraction.find_last_not_of('0') + 1);  // npos + 1 == 0 clears all zeros
  return {all.substr(0, split), fraction};
}

// Adds one unit to the last digit of a digit string, growing it on a carry out.
void increment(std::string& digits) {
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
    digits[static_cast<std::size_t>(i--)] = '0';
  if (i < 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[static_cast<std::size_t>(i)];
  }
}

// Rounds the exact value to 23 significant digits, ties to even, in place.
Exact round_to_23_digits(Exact x) {
  std::string all = x.whole + x.fraction;
  const std::size_t whole_size = x.whole.size();
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos || all.size() - first <= 23)
    return x;
  const std::size_t cut = first + 23;
  const char next = all[cut];
  const bool rest_nonzero = all.find_first_not_of('0', cut + 1) != std::string::npos;
  const bool odd = (all[cut - 1] - '0') % 2 == 1;
  std::string head = all.substr(0, cut);
  const bool up = next > '5' || (next == '5' && (rest_nonzero || odd));
  if (up)
    increment(head);
  head.resize(all.size() + (head.size() - cut), '0');
  const std::size_t new_whole = whole_size + (head.size() - all.size());
  Exact out{head.substr(0, new_whole), head.substr(new_whole)};
  const std::size_t nz = out.whole.find_first_not_of('0');
  out.whole = nz == std::string::npos ? "0" : out.whole.substr(nz);
  return out;
}

std::string reference_field(bool negative, Exact x, int w, int d) {
  x.fraction.resize(std::max<std::size_t>(x.fraction.size(), static_cast<std::size_t>(d) + 1), '0');
  std::string kept = x.whole + x.fraction.substr(0, static_cast<std::size_t>(d));
  if (x.fraction[static_cast<std::size_t>(d)] >= '5')
    increment(kept);  // half away from zero
  std::string whole = kept.substr(0, kept.size() - static_cast<std::size_t>(d));
  const std::size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  std::string text =
      (negative ? "-" : "") + whole + "." + kept.substr(kept.size() - static_cast<std::size_t>(d));
  if (static_cast<int>(text.size()) > w)
    return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

TEST(DecimalFieldProperty, ReferenceExpansionCheck) {
  // The reference itself on values whose expansions are known by hand.
  EXPECT_EQ(exact_expansion(0.125f).whole, "0");
  EXPECT_EQ(exact_expansion(0.125f).fraction, "125");
  EXPECT_EQ(exact_expansion(1.05f).fraction, "0499999523162841796875");
  EXPECT_EQ(exact_expansion(123456.7f).whole + "." + exact_expansion(123456.7f).fraction,
            "123456.703125");
  EXPECT_EQ(exact_expansion(16777216.0f * 4).whole, "67108864");
  EXPECT_EQ(reference_field(false, exact_expansion(0.125f), 8, 2), "    0.13");
  // 0.1f is 0.100000001490116119384765625: 27 digits, the 24th a 5 with more behind it.
  const Exact tenth = round_to_23_digits(exact_expansion(0.1f));
  EXPECT_EQ(tenth.whole + "." + tenth.fraction,
            "0.10000000149011611938477"
            "0000");
  // 2^-24 = 5.9604644775390625e-8 has 17 digits: unchanged.
  const Exact small = round_to_23_digits(exact_expansion(0x1p-24f));
  EXPECT_EQ(small.fraction, "000000059604644775390625");
}

// Every field of the system's templates, on random floats of every magnitude, on floats that
// fit the field, and on the floats either side of the field's rounding ties.
TEST(DecimalFieldProperty, MatchesExactExpansion) {
  struct Field {
    int w, d;
  };
  const Field fields[] = {{8, 2}, {8, 3}, {9, 4}, {10, 4}, {10, 5}, {12, 5}};
  std::mt19937 random(20240611u);
  std::vector<real> values;
  for (int i = 0; i < 20000; ++i) {
    const real x = test::from_bits(static_cast<std::uint32_t>(random()));
    if (!std::isnan(x) && !std::isinf(x))
      values.push_back(x);
  }
  std::uniform_real_distribution<double> magnitude(-8.0, 7.0);
  for (int i = 0; i < 20000; ++i) {
    const real x = static_cast<real>(std::pow(10.0, magnitude(random)));
    values.push_back(random() % 2 ? x : -x);
  }
  // Ties t = (j + 1/2) * 10^-d for d = 2..5 and their float neighbours.
  for (int d = 2; d <= 5; ++d) {
    std::uniform_int_distribution<std::int64_t> mantissa(
        0, 999999 * static_cast<std::int64_t>(std::pow(10, d)));
    for (int i = 0; i < 3000; ++i) {
      const double tie = (static_cast<double>(mantissa(random)) + 0.5) / std::pow(10.0, d);
      const real near = static_cast<real>(tie);
      values.push_back(near);
      values.push_back(std::nextafter(near, 0.0f));
      values.push_back(std::nextafter(near, 2e6f));
      values.push_back(-near);
    }
  }
  int double_rounding_cases = 0;
  for (const real x : values) {
    const Exact exact = exact_expansion(x);
    const Exact exact23 = round_to_23_digits(exact);
    for (const Field& f : fields) {
      const std::string direct = reference_field(std::signbit(x), exact, f.w, f.d);
      const std::string via23 = reference_field(std::signbit(x), exact23, f.w, f.d);
      const std::string got = decimal_field(x, f.w, f.d);
      if (got != via23) {
        ADD_FAILURE() << "F" << f.w << "." << f.d << " of " << exact.whole << "." << exact.fraction
                      << " (bits " << std::hex << test::bits(x) << std::dec << "): got '" << got
                      << "', expected '" << via23 << "'";
        return;
      }
      if (direct != via23) {
        // Only a 4 followed by eleven or more 9s after the last decimal can tell them apart.
        ++double_rounding_cases;
        EXPECT_EQ(exact.fraction.substr(static_cast<std::size_t>(f.d), 12), "499999999999");
      }
    }
  }
  RecordProperty("double_rounding_cases", double_rounding_cases);
}

// The integer scaling path against the digit path it stands in for, on every field it covers:
// random bit patterns of every magnitude, and the floats around each place where a digit, the
// width or the sign can change (ties, powers of ten, the width's limits, the smallest values).
TEST(DecimalFieldPaths, ScalingMatchesDigits) {
  struct Field {
    int w, d;
  };
  const Field fields[] = {{8, 2}, {8, 3}, {9, 4},  {10, 4}, {10, 5}, {12, 5}, {4, 1}, {3, 0},
                          {7, 0}, {6, 4}, {15, 3}, {18, 0}, {7, 11}, {14, 4}, {5, 2}};
  std::mt19937 random(20251223u);
  std::vector<real> values;
  auto around = [&](real x, int ulps) {
    for (int i = 0; i < ulps; ++i) {
      values.push_back(x);
      values.push_back(-x);
      x = std::nextafter(x, std::numeric_limits<real>::infinity());
    }
  };
  auto around_both = [&](real x, int ulps) {
    for (int i = 0; i < ulps; ++i)
      x = std::nextafter(x, 0.0f);
    around(x, 2 * ulps + 1);
  };
  for (int i = 0; i < 200000; ++i)
    values.push_back(test::from_bits(static_cast<std::uint32_t>(random())));
  around(0.0f, 40);  // zero and the smallest subnormals
  around_both(std::numeric_limits<real>::min(), 20);
  around_both(std::numeric_limits<real>::max(), 20);
  around_both(0x1p23f, 20);  // where floats become integers
  around_both(0x1p24f, 20);
  for (int e = -12; e <= 19; ++e) {
    const double p = std::pow(10.0, e);
    around_both(static_cast<real>(p), 16);        // carries into a new digit; the width limits
    around_both(static_cast<real>(p / 2.0), 16);  // a tie in the last decimal at the smallest
  }
  for (int d = 0; d <= 11; ++d) {
    std::uniform_int_distribution<std::int64_t> unit(0, 1000000000000LL);
    const double scale = std::pow(10.0, d);
    for (int i = 0; i < 3000; ++i) {
      const std::int64_t j = unit(random) >> (random() % 40);  // every magnitude
      around_both(static_cast<real>((static_cast<double>(j) + 0.5) / scale), 2);
    }
  }
  for (const Field& f : fields) {
    SCOPED_TRACE(field_name(f.w, f.d));
    for (const real x : values) {
      char out[32];
      if (!field_detail::decimal_field_by_scaling(x, f.w, f.d, out)) {
        ASSERT_TRUE(std::isnan(x) || std::isinf(x)) << x;
        continue;
      }
      const std::string general = field_detail::decimal_field_by_digits(x, f.w, f.d);
      const std::string fast(out, static_cast<std::size_t>(f.w));
      if (fast != general) {
        ADD_FAILURE() << "bits " << std::hex << test::bits(x) << std::dec << ": scaling '" << fast
                      << "', digits '" << general << "'";
        return;
      }
    }
  }
  char untouched[32] = "x";
  EXPECT_FALSE(field_detail::decimal_field_by_scaling(1.0f, 12, 12, untouched));  // d > 11
  EXPECT_FALSE(field_detail::decimal_field_by_scaling(1.0f, 12, 7, untouched));   // w + d > 18
  EXPECT_STREQ(untouched, "x");
}

}  // namespace
}  // namespace lf
