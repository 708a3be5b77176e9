// The free-form value list, case by case: a text, the item types of its successive reads, the
// values the items end with (or "unchanged"), and the reason text of a failing last read.
// Expected floats are the compiler's own correctly rounded literals or exact bit patterns.

#include "input/list_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "support/bits.h"

namespace lf {
namespace {

// Sentinels loaded into each slot before a case is read. No expected value in the table equals
// either of them, so a slot that still holds one was not written, which is how a null value is
// told from a stored one.
constexpr integer kIntSentinel = 7777;
// 7.25 is 29/4, exact in binary, so its bit pattern can be compared without rounding.
constexpr real kRealSentinel = -7.25f;

// One expected value, tagged with its kind. Floats are held as bit patterns because == would call
// two equal NaNs different and would take 0 and -0 for the same value; check_case compares only
// the fields that belong to the kind.
struct Expect {
  enum Kind { kInt, kReal, kComplex, kKeep } kind;
  integer i = 0;
  // A plain real uses re alone; im counts for kComplex only.
  std::uint32_t re = 0, im = 0;
};
Expect I(integer v) {
  return {Expect::kInt, v};
}
// The 0 fills the integer field, since the braces assign fields in order of declaration.
Expect R(real v) {
  return {Expect::kReal, 0, test::bits(v)};
}
// For results that are clearer as bits than as a literal: 0x80000000 is negative zero, 0x00000001
// the smallest subnormal, and 0xffc00000 a NaN with its sign bit set.
Expect Rb(std::uint32_t bits) {
  return {Expect::kReal, 0, bits};
}
// Both parts keep their sign bit, so C(0.0f, -0.0f) does not match a value with two positive
// zeros.
Expect C(real re, real im) {
  return {Expect::kComplex, 0, test::bits(re), test::bits(im)};
}
// The slot must still hold its sentinel. The numeric fields stay zero and are not looked at.
const Expect K{Expect::kKeep};

// One row: a text, the reads made on it in turn by a single reader, and the outcome. To add a row,
// keep a failing read last, as check_case rejects a failure in an earlier one.
struct Case {
  const char* name;
  std::string text;
  // "ii|i" is a read of two integers, then a read of one. A bar at the end, as in "irc|", adds a
  // read of no items, which has to succeed as well.
  const char* reads;  // item types per read: i integer, r real, c complex; '|' between reads
  // May be shorter than the item list; slots beyond its end are not compared. In a failing row it
  // lists the items stored before the failure.
  std::vector<Expect> values;   // the first items in order, across reads
  // Null means that each read has to succeed.
  const char* error = nullptr;  // reason text of the last read, if it fails
};

constexpr real kInf = std::numeric_limits<real>::infinity();

// clang-format off
const Case kCases[] = {
  // Separators
  {"blanks and tabs", "1 2\t3  \t 4\n", "iiii", {I(1), I(2), I(3), I(4)}},
  {"comma and semicolon", "1,2;3 , 4\t;\t5\n", "iiiii", {I(1), I(2), I(3), I(4), I(5)}},
  {"line ends act as blanks", "1\n\n  \t\n2\n\n3\n", "iii", {I(1), I(2), I(3)}},
  {"header over five lines", "3\n2\n0.0001\n100\n1\n", "iirri",
   {I(3), I(2), R(0.0001f), R(100.0f), I(1)}},
  {"comma opening a continuation line joins the line end", "1\n,2\n", "ii", {I(1), I(2)}},
  {"comma after blank lines joins too", "1\n\n  ,  2\n", "ii", {I(1), I(2)}},
  {"comma ending a line and comma opening the next", "1,\n,2\n", "iii", {I(1), K, I(2)}},
  {"comma ending a line, then a value", "1,\n2\n", "ii", {I(1), I(2)}},
  {"semicolon opening a continuation line", "1\n;2\n", "iii", {I(1), K, I(2)}},
  {"semicolon ending a line, semicolon opening the next", "1;\n;2\n", "iii", {I(1), K, I(2)}},
  {"CR LF line ends", "1\r\n,2\r\n3\r\n", "ii|i", {I(1), I(2), I(3)}},
  {"CR LF inside a complex", "(1,\r\n2)\r\n", "c", {C(1, 2)}},
  // Null values
  {"two commas", "1,,2\n", "iii", {I(1), K, I(2)}},
  {"two commas with blanks", "1 , \t , 2\n", "iii", {I(1), K, I(2)}},
  {"comma then semicolon", "1,;2\n", "iii", {I(1), K, I(2)}},
  {"two semicolons", "(1,2);;3.5\n", "ccr", {C(1, 2), K, R(3.5f)}},
  {"read opens with a comma", "  ,2 3\n", "iii", {K, I(2), I(3)}},
  {"read opens with a semicolon", ";2\n", "ii", {K, I(2)}},
  {"nulls of every type", ",,,\n", "irc|", {K, K, K}},
  {"commas over two lines", "1,,,\n5\n", "iiii", {I(1), K, K, I(5)}},
  // Slash
  {"slash ends the read", "1 /  2\n3\n", "ii|i", {I(1), K, I(3)}},
  {"slash first", "/ 5 6\n7\n", "ii|i", {K, K, I(7)}},
  {"slash ends a value", "1/\n2\n", "ii|i", {I(1), K, I(2)}},
  {"slash after a comma", "1,/\n", "iii", {I(1), K, K}},
  {"slash after a null repeat", "2*/\n", "iii", {K, K, K}},
  {"slash on a last line without line end", "1 /", "ii", {I(1), K}},
  {"slash on a continuation line", "1\n / 9\n4\n", "ii|i", {I(1), K, I(4)}},
  // Repeat counts
  {"repeated real", "3 2 2*1e-4 1\n", "iirri",
   {I(3), I(2), R(0.0001f), R(0.0001f), I(1)}},
  {"repeated complex", "2*(0,0) (1,0) 1\n", "ccci", {C(0, 0), C(0, 0), C(1, 0), I(1)}},
  {"repeat takes the type of its first item", "1 2*3\n", "irr", {I(1), R(3.0f), R(3.0f)}},
  {"repeat left over is dropped", "3*7 9\n4\n", "ii|i", {I(7), I(7), I(4)}},
  {"null repeat", "3*\n", "irc", {K, K, K}},
  {"null repeat then a value", "2* 5\n", "iii", {K, K, I(5)}},
  {"null repeat then a comma", "2*,5\n", "iii", {K, K, I(5)}},
  {"null repeat at the end of the file", "1 2*", "iii", {I(1), K, K}},
  {"largest repeat count", "200000000*5\n", "ii", {I(5), I(5)}},
  {"repeat count with leading zeros", "002*5\n", "ii", {I(5), I(5)}},
  {"integer repeated into a real", "5*1\n", "iirri", {I(1), I(1)},
   "Read type INTEGER where REAL was expected for item 3"},
  {"complex repeated into an integer", "2*(1,2)\n", "ci", {C(1, 2)},
   "Read type COMPLEX where INTEGER was expected for item 2"},
  {"real repeated into a complex", "2*1.5\n", "rc", {R(1.5f)},
   "Read type REAL where COMPLEX was expected for item 2"},
  {"zero repeat count", "0*5\n", "i", {}, "Zero repeat count in item 1 of list input"},
  {"zero null repeat", "1 00*\n", "ii", {I(1)}, "Zero repeat count in item 2 of list input"},
  {"repeat count above the limit", "200000001*5\n", "i", {},
   "Repeat count overflow in item 1 of list input"},
  {"huge repeat count", "1 99999999999999999999*5\n", "ii", {I(1)},
   "Repeat count overflow in item 2 of list input"},
  {"repeated value breaks its type", "1 2*x\n", "ii", {I(1)}, "Bad integer for item 2 in list input"},
  {"repeat of a repeat", "2*2*3\n", "ii", {}, "Bad integer for item 1 in list input"},
  {"signed repeat count, integer", "+2*3\n", "i", {}, "Bad integer for item 1 in list input"},
  {"signed repeat count, real", "+2*3\n", "r", {}, "Bad real number in item 1 of list input"},
  {"blank before the star", "2 *3\n", "ii", {I(2)}, "Bad integer for item 2 in list input"},
  // Integers
  {"signs and zeros", "+5 -7 0 -0 007\n", "iiiii", {I(5), I(-7), I(0), I(0), I(7)}},
  {"largest magnitude, either sign", "2147483647 -2147483647\n", "ii",
   {I(2147483647), I(-2147483647)}},
  {"magnitude 2147483648", "2147483648\n", "i", {}, "Integer overflow while reading item 1"},
  {"magnitude 2147483648, negative", "1 -2147483648\n", "ii", {I(1)},
   "Integer overflow while reading item 2"},
  {"many digits", "99999999999999999999999\n", "i", {}, "Integer overflow while reading item 1"},
  {"integer with a point", "1.\n", "i", {}, "Bad integer for item 1 in list input"},
  {"integer with an exponent", "1e3\n", "i", {}, "Bad integer for item 1 in list input"},
  {"sign alone", "+\n", "i", {}, "Bad integer for item 1 in list input"},
  {"blank after the sign", "- 5\n", "i", {}, "Bad integer for item 1 in list input"},
  {"letter after the digits", "1 2 5a\n", "iii", {I(1), I(2)}, "Bad integer for item 3 in list input"},
  {"complex for an integer", "(1,2)\n", "i", {}, "Bad integer for item 1 in list input"},
  {"bad digits before an overflow is seen", "99999999999x\n", "i", {},
   "Bad integer for item 1 in list input"},
  // Reals
  {"integer text as a real", "100 -3\n", "rr", {R(100.0f), R(-3.0f)}},
  {"exponent letters", "1.5e3 1.5E+3 1.5d-3 1.5D3\n", "rrrr",
   {R(1500.0f), R(1500.0f), R(0.0015f), R(1500.0f)}},
  {"exponent with a sign alone", "1.5-3 2+2 -.5+1\n", "rrr", {R(0.0015f), R(200.0f), R(-5.0f)}},
  {"points", ".5 5. +.25 -0.125\n", "rrrr", {R(0.5f), R(5.0f), R(0.25f), R(-0.125f)}},
  {"lone point", ". +. -.\n", "rrr", {R(0.0f), R(0.0f), Rb(0x80000000)}},
  {"negative zero", "-0 -0.0e5\n", "rr", {Rb(0x80000000), Rb(0x80000000)}},
  {"words", "inf INFINITY -Inf +infinity nan NaN -nan\n", "rrrrrrr",
   {R(kInf), R(kInf), R(-kInf), R(kInf), Rb(0x7fc00000), Rb(0x7fc00000), Rb(0xffc00000)}},
  {"0.1 rounds once", "0.1 0.0001 0.02\n", "rrr", {R(0.1f), R(0.0001f), R(0.02f)}},
  {"largest float", "3.4028235e38 3.4028235677e38\n", "rr", {Rb(0x7f7fffff), Rb(0x7f7fffff)}},
  {"just past the overflow halfway point", "3.4028235678e38 -3.5e38\n", "rr", {R(kInf), R(-kInf)}},
  {"overflow to infinity", "1e39 -1e39 1e999999999999999999999\n", "rrr",
   {R(kInf), R(-kInf), R(kInf)}},
  {"underflow to zero", "1e-46 -1e-46 1e-9999999999999\n", "rrr",
   {Rb(0), Rb(0x80000000), Rb(0)}},
  {"zero with a huge exponent", "0e999999 0.000e-99999\n", "rr", {Rb(0), Rb(0)}},
  {"smallest subnormal", "8e-46 1.401298464e-45 -1e-45\n", "rrr",
   {Rb(0x00000001), Rb(0x00000001), Rb(0x80000001)}},
  {"largest subnormal and smallest normal", "1.1754942e-38 1.17549435e-38\n", "rr",
   {Rb(0x007fffff), Rb(0x00800000)}},
  // 2^-150, half the smallest subnormal: a tie, to even (zero); a hair above it rounds up.
  {"subnormal tie", "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46 "
   "7.006492321624085354618647916449580656401309709382578858785341419448955413429303007433190941810607910156251e-46\n",
   "rr", {Rb(0), Rb(0x00000001)}},
  // 1 + 2^-24 is a tie between 1 and its successor: ties to even gives 1; a digit above the
  // tie gives the successor even though a 64-bit double would round it back onto the tie.
  {"no double rounding", "1.000000059604644775390625 1.00000005960464477539062501 "
   "1.0000000596046447753906249\n", "rrr", {Rb(0x3f800000), Rb(0x3f800001), Rb(0x3f800000)}},
  {"tie decided by a digit past the 120 kept",
   "1.000000059604644775390625" + std::string(120, '0') + "1\n", "r", {Rb(0x3f800001)}},
  {"leading zeros do not count as digits",
   "0." + std::string(300, '0') + "15e301 " + std::string(300, '0') + "2.5\n", "rr",
   {R(1.5f), R(2.5f)}},
  {"many integer digits", "1" + std::string(300, '0') + "e-300\n", "r", {R(1.0f)}},
  {"second point", "1.5.2\n", "r", {}, "Bad real number in item 1 of list input"},
  {"exponent without digits", "1 1e\n", "rr", {R(1.0f)}, "Bad real number in item 2 of list input"},
  {"exponent sign without digits", "1e+\n", "r", {}, "Bad real number in item 1 of list input"},
  {"trailing sign", "1.5-\n", "r", {}, "Bad real number in item 1 of list input"},
  {"exponent without mantissa", "e5\n", "r", {}, "Bad real number in item 1 of list input"},
  {"sign without mantissa", "-\n", "r", {}, "Bad real number in item 1 of list input"},
  {"letter after the value", "1.5x\n", "r", {}, "Bad real number in item 1 of list input"},
  {"other exponent letter", "1.5q3\n", "r", {}, "Bad real number in item 1 of list input"},
  {"point in the exponent", "1e5.0\n", "r", {}, "Bad real number in item 1 of list input"},
  {"word with a tail", "infx\n", "r", {}, "Bad real number in item 1 of list input"},
  {"word cut short", "infinit\n", "r", {}, "Bad real number in item 1 of list input"},
  {"other word", "nana\n", "r", {}, "Bad real number in item 1 of list input"},
  {"two signs", "--1\n", "r", {}, "Bad real number in item 1 of list input"},
  {"complex for a real", "1 (1,2)\n", "rr", {R(1.0f)}, "Bad real number in item 2 of list input"},
  // Complex values
  {"complex", "(0.02,0.06) (0.0,0.03)\n", "cc", {C(0.02f, 0.06f), C(0.0f, 0.03f)}},
  {"blanks inside", "( 1 , 2 ) (\t-1\t,\t-2\t)\n", "cc", {C(1, 2), C(-1, -2)}},
  {"line ends around the comma", "(1\n\n,\n2)\n", "c", {C(1, 2)}},
  {"complex values separated by commas and a slash", "(1,2),(3,4)/\n", "ccc",
   {C(1, 2), C(3, 4), K}},
  {"parts end without a separator", "(1.5-3,2+2) (.,-.)\n", "cc",
   {C(0.0015f, 200.0f), C(0.0f, -0.0f)}},
  {"words as parts", "(inf,-nan)\n", "c", {{Expect::kComplex, 0, 0x7f800000, 0xffc00000}}},
  {"plain zero for a complex", "1 2 (0.02,0.06) 0\n", "iicc", {I(1), I(2), C(0.02f, 0.06f)},
   "Bad repeat count in item 4 of list input"},
  {"plain real for a complex", "1.5\n", "c", {}, "Bad repeat count in item 1 of list input"},
  {"point first for a complex", ".5\n", "c", {}, "Bad complex value in item 1 of list input"},
  {"sign first for a complex", "+(1,2)\n", "c", {}, "Bad complex value in item 1 of list input"},
  {"word for a complex", "abc\n", "c", {}, "Bad complex value in item 1 of list input"},
  {"semicolon inside", "(1;2)\n", "c", {}, "Bad complex value in item 1 of list input"},
  {"blank instead of the comma", "(1 2)\n", "c", {}, "Bad complex value in item 1 of list input"},
  {"bad character after a part", "(1,2x)\n", "c", {}, "Bad complex value in item 1 of list input"},
  {"line end before the closing parenthesis", "(1,2\n)\n", "c", {},
   "Bad complex value in item 1 of list input"},
  {"text after the closing parenthesis", "(1,2)x\n", "c", {},
   "Bad complex value in item 1 of list input"},
  {"line end after the opening parenthesis", "(\n1,2)\n", "c", {},
   "Bad floating point number for item 1"},
  {"empty real part", "(0,0) (,2)\n", "cc", {C(0, 0)}, "Bad floating point number for item 2"},
  {"empty imaginary part", "(1,)\n", "c", {}, "Bad floating point number for item 1"},
  {"letter part", "(x,1)\n", "c", {}, "Bad floating point number for item 1"},
  {"exponent without digits in a part", "(1e,2)\n", "c", {}, "Bad floating point number for item 1"},
  {"blank after the sign in a part", "(- 1,2)\n", "c", {}, "Bad floating point number for item 1"},
  {"file ends inside a complex", "(1,\n", "c", {}, "End of file"},
  // End of a read, end of the file
  {"values after the last item are ignored", "3 2 0.0001 100 1 7 8\n1\n", "iirri|i",
   {I(3), I(2), R(0.0001f), R(100.0f), I(1), I(1)}},
  {"remark after the last item", "1 2 remark, / ,\n3\n", "ii|i", {I(1), I(2), I(3)}},
  {"next read at the next line", "1\n2 3\n", "i|ii", {I(1), I(2), I(3)}},
  {"last line without a line end", "1 2", "ii", {I(1), I(2)}},
  {"nothing after the last line", "1 2", "ii|i", {I(1), I(2)}, "End of file"},
  {"text after the last value on a last line without line end", "1 2 remark", "ii",
   {I(1), I(2)}, "End of file"},
  {"blank after the last value on a last line without line end", "1 2 ", "ii", {I(1), I(2)},
   "End of file"},
  {"slash after the last value on a last line without line end", "1/", "i", {I(1)},
   "End of file"},
  {"file ends inside a read", "1 2\n", "iii", {I(1), I(2)}, "End of file"},
  {"file ends right after a value", "1", "ii", {I(1)}, "End of file"},
  {"empty file", "", "i", {}, "End of file"},
  {"only blank lines", "\n \t\n\r\n", "i", {}, "End of file"},
  {"bus read item numbers", "(0,0) (0,0) (1,0) x\n", "ccci", {C(0, 0), C(0, 0), C(1, 0)},
   "Bad integer for item 4 in list input"},
  {"item numbers count repeated items", "2*1 x\n", "iii", {I(1), I(1)},
   "Bad integer for item 3 in list input"},
  {"item numbers restart with each read", "1 2\n3 x\n", "ii|ii", {I(1), I(2), I(3)},
   "Bad integer for item 2 in list input"},
};
// clang-format on

void check_case(const Case& c) {
  // Starts with one empty group so that the first letter has somewhere to go: "ii|i" becomes
  // {"ii", "i"}, and "irc|" becomes {"irc", ""}.
  std::vector<std::string> reads(1);
  for (const char* p = c.reads; *p != '\0'; ++p) {
    if (*p == '|') {
      reads.emplace_back();
    } else {
      reads.back().push_back(*p);
    }
  }
  std::size_t total = 0;
  for (const auto& r : reads)
    total += r.size();
  // Three parallel arrays share one index: item k owns ints[k], reals[k] and complexes[k], but
  // only the one of its type is handed to the reader. They get their full size here and must not
  // grow later, because the items hold pointers into them.
  std::vector<integer> ints(total, kIntSentinel);
  std::vector<real> reals(total, kRealSentinel);
  std::vector<Complex> complexes(total, Complex{kRealSentinel, kRealSentinel});

  // One source and one reader serve all reads of the case, so the position in the text carries
  // over. Rows such as "1\n2 3\n" read as "i|ii" depend on that: the second read has to begin at
  // the second line.
  StringSource source(c.text);
  ListReader reader(source);
  // Runs on across reads, unlike the item numbers in error texts, which restart. In "1 2\n3 x\n"
  // read as "ii|ii", the bad item has slot 3 but is reported as item 2.
  std::size_t slot = 0;
  std::optional<std::string> error;
  for (std::size_t r = 0; r < reads.size(); ++r) {
    std::vector<ListItem> items;
    for (char type : reads[r]) {
      // The pointer's type is what tells the reader which kind of value to expect.
      if (type == 'i')
        items.emplace_back(&ints[slot]);
      if (type == 'r')
        items.emplace_back(&reals[slot]);
      if (type == 'c')
        items.emplace_back(&complexes[slot]);
      // Advances for each letter, so the slot number equals the letter's place in the joined type
      // string checked below. A letter other than i, r or c would use up a slot without adding an
      // item.
      ++slot;
    }
    error = reader.read(items);
    if (error) {
      // A failure is acceptable in the last read only; r counts from 0, hence r + 1. The assertion
      // leaves check_case at once, so later reads do not run on a reader that has already failed.
      ASSERT_EQ(r + 1, reads.size()) << "read " << r + 1 << " failed: " << *error;
      break;
    }
  }
  if (c.error == nullptr) {
    // The message is evaluated only when the expectation fails, that is, when error holds a text,
    // so *error is not reached on an empty optional.
    EXPECT_FALSE(error.has_value()) << *error;
  } else {
    // The substitute text equals no reason in the table, so a read that wrongly succeeds shows up
    // as a plain mismatch.
    EXPECT_EQ(error.value_or("(no failure)"), c.error);
  }
  // The groups joined without their bars, so that types[k] is the type of slot k: "ii|i" gives
  // "iii".
  std::string types;
  for (const auto& r : reads)
    types += r;
  // Keeps the loop below inside types and the three arrays if a row lists more values than items.
  ASSERT_LE(c.values.size(), total);
  // Runs after a failed read too, since the items before the bad one must have been stored: "1
  // 2*x\n" has to leave 1 in the first slot although item 2 fails.
  for (std::size_t k = 0; k < c.values.size(); ++k) {
    SCOPED_TRACE("value " + std::to_string(k + 1));
    const Expect& e = c.values[k];
    switch (e.kind) {
    case Expect::kInt:
      // Checks the row itself: an integer expected at a real item would otherwise be compared with
      // a sentinel and give a misleading message.
      ASSERT_EQ(types[k], 'i');
      EXPECT_EQ(ints[k], e.i);
      break;
    case Expect::kReal:
      ASSERT_EQ(types[k], 'r');
      // Compares bits, so NaN matches NaN and the sign of zero counts; the decimal value is added
      // for the reader of a failure.
      EXPECT_EQ(test::bits(reals[k]), e.re) << reals[k];
      break;
    case Expect::kComplex:
      ASSERT_EQ(types[k], 'c');
      EXPECT_EQ(test::bits(complexes[k].re), e.re) << complexes[k].re;
      EXPECT_EQ(test::bits(complexes[k].im), e.im) << complexes[k].im;
      break;
    case Expect::kKeep:
      // All three arrays are checked, so the item's type need not be known: two were not offered
      // to the reader, and the third was offered but must be untouched. For "1,,2\n" read as
      // "iii", ints[1] must still be 7777.
      EXPECT_EQ(ints[k], kIntSentinel);
      EXPECT_EQ(test::bits(reals[k]), test::bits(kRealSentinel));
      EXPECT_EQ(complexes[k], (Complex{kRealSentinel, kRealSentinel}));
      break;
    }
  }
}

// Each row gets its own source, reader and slots. An assertion that fails in check_case returns
// from that function only, so the remaining rows still run.
TEST(ListReader, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    check_case(c);
  }
}

// Makes the same reads with chunk sizes 1 to 4; the expected values are the same for each, so the
// result may not depend on where the text is divided.
TEST(ListReader, ValuesStraddleBufferRefills) {
  // The first read takes 3, 2, 1.5-3 (1.5e-3), 100 and, from the second line, 1; the remark is
  // dropped. The second read starts at the third line, and its complex value runs over the line
  // end. Of the two copies in 2*(0.0,0.03) only one is needed.
  const std::string text = "3 2 1.5-3 , 100\n 1 remark\n1 2 (0.02,\n 0.06) 2*(0.0,0.03)\n";
  for (std::size_t chunk = 1; chunk <= 4; ++chunk) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    StringSource source(text, chunk);
    ListReader reader(source);
    // No value expected below for these integers and reals is zero, so an item that was never
    // stored fails its comparison.
    integer n = 0, inte = 0, icom = 0, pl = 0, ql = 0;
    real tol = 0, pbase = 0;
    Complex zl, ysh;
    // read returns an optional reason text, so false means success.
    EXPECT_FALSE(reader.read(std::vector<ListItem>{&n, &inte, &tol, &pbase, &icom}));
    EXPECT_FALSE(reader.read(std::vector<ListItem>{&pl, &ql, &zl, &ysh}));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(inte, 2);
    EXPECT_EQ(test::bits(tol), test::bits(0.0015f));
    EXPECT_EQ(pbase, 100.0f);
    EXPECT_EQ(icom, 1);
    EXPECT_EQ(pl, 1);
    EXPECT_EQ(ql, 2);
    EXPECT_EQ(zl, (Complex{0.02f, 0.06f}));
    EXPECT_EQ(ysh, (Complex{0.0f, 0.03f}));
    // The second copy of the repeated complex must not be carried over: the next read finds the
    // end of the file. Passing pl again is harmless, as its value has been checked already.
    EXPECT_EQ(reader.read(std::vector<ListItem>{&pl}), "End of file");
  }
}

// The text must be a number from end to end. A blank, which merely ends a value in a list, makes
// "1.5 " fail here, and an empty text is no number. The short exponent form 1.5-3 is accepted as
// in a list.
TEST(ParseRealText, WholeTextOnly) {
  EXPECT_EQ(parse_real_text("1.5-3"), 0.0015f);
  EXPECT_EQ(parse_real_text("-inf"), -kInf);
  EXPECT_FALSE(parse_real_text("1.5 "));
  EXPECT_FALSE(parse_real_text(""));
}

// Short numbers take a shortcut; every number, short or long, converts as from_chars does.
// Numbers of 1 to 9 digits with the point anywhere and exponents around the shortcut's reach,
// and the integers either side of 2^24, where the shortcut stops.
TEST(ParseRealText, ShortNumbersAsFromChars) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated. The draws use %
  // because the standard fixes the output of mt19937 but not that of its distributions.
  std::mt19937 random(1223u);
  std::vector<std::string> texts;
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 9);
    // About a quarter are negative. No plus sign is written, because from_chars does not accept a
    // leading one.
    std::string text = random() % 4 == 0 ? "-" : "";
    // One of digits + 1 places: 0 puts the point before the first digit, digits puts it after the
    // last. With three digits, 1 gives the form d.dd.
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    for (int k = 0; k < digits; ++k) {
      if (k == point)
        text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    // The loop stops at digits - 1, so a point after the last digit is added here; each text has
    // exactly one point.
    if (point == digits)
      text += '.';
    if (random() % 2 == 0) {
      text += 'e';
      // 0 to 30 less 15 gives -15 to 15; the cast comes first because the subtraction would wrap
      // in unsigned arithmetic. With at most 9 digits, nonzero magnitudes stay between 1e-24 and
      // 1e24, well inside the range of float, so from_chars reports no range error.
      text += std::to_string(static_cast<int>(random() % 31) - 15);
    }
    texts.push_back(text);
  }
  // 2^24 is 16777216, so this covers 16777176 to 16777256. Above 2^24 a float can no longer hold
  // every integer: 16777217 lies halfway between two floats and has to be rounded.
  for (std::int64_t n = (1 << 24) - 40; n <= (1 << 24) + 40; ++n) {
    // 10^10 is the largest power of ten that a float holds exactly, since 5^10 = 9765625 fits in
    // 24 bits and 5^11 = 48828125 does not. The exponents test that limit in both directions and
    // one step beyond it with e-11.
    for (const char* exponent : {"", "e-10", "e10", "e-11"}) {
      std::string text = std::to_string(n);
      text += exponent;
      texts.push_back(text);
    }
  }
  for (const std::string& text : texts) {
    float expected = 0.0f;
    const auto done = std::from_chars(text.data(), text.data() + text.size(), expected);
    // from_chars leaves expected unchanged when it fails, so without this check the result could
    // be compared with the initial 0.
    ASSERT_EQ(done.ec, std::errc()) << text;
    const std::optional<real> got = parse_real_text(text);
    ASSERT_TRUE(got) << text;
    // Bits again, so that a text such as "-0." has to give negative zero. The assertion ends the
    // test at the first difference instead of reporting up to 200324 texts.
    ASSERT_EQ(test::bits(*got), test::bits(expected)) << text;
  }
}

}  // namespace
}  // namespace lf
