// The renderer's inverse: statements printed through the interpreter and read back with the same
// layout, for a table of layouts; the columns where a line departs; the fields' spellings.

#include "report/line_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "report/field.h"
#include "report/output.h"
#include "support/capture.h"

namespace lf {
namespace {

using test::ChannelCapture;
using Value = std::variant<integer, real>;
using At = LineRead::At;

// Hands out a layout that stays usable after the call, even when built as a temporary argument.
// The layout also holds on to `text`, so callers pass string literals from the tables.
TemplateLayout parsed(const char* text) {
  static std::vector<ParsedTemplate> kept;  // the layouts' storage, kept to the end
  kept.push_back(parse_template(text));
  return kept.back().layout(text);
}

// The console lines of one statement, without their CR LF.
std::vector<std::string> printed(const TemplateLayout& layout, const std::vector<Value>& values) {
  // The capture starts before the statement begins and is read only after end_output(), so the
  // bytes are those of exactly one statement.
  ChannelCapture capture;
  begin_output(kConsoleChannel, layout);
  for (const Value& v : values) {
    if (const integer* i = std::get_if<integer>(&v))
      put_integer(*i);
    else
      put_real(std::get<real>(v));
  }
  end_output();
  const std::string bytes = capture.console();
  std::vector<std::string> lines;
  // Splits at each CR LF and keeps empty lines: "\r\n\r\n" is cut at 0 and again at 2, giving two
  // empty strings. The line counts in the table depend on this.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

constexpr real kInf = std::numeric_limits<real>::infinity();
constexpr real kNaN = std::numeric_limits<real>::quiet_NaN();

// One statement to print and read back. The values stand in the order in which the fields take
// them, and their alternative (integer or real) must match the field's letter.
struct RoundTrip {
  const char* text;
  std::vector<Value> values;
  int lines;  // the statement's lines
};

// clang-format off
const RoundTrip kRoundTrips[] = {
  {"(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)", {integer{1}, integer{-12}, 0.02f, -0.0f, 1e9f, kNaN}, 1},
  {"(1X,8(F9.4,1X))", {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f, -kInf}, 2},  // wraps
  {"(1X,8(F9.4,1X))", {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f}, 1},  // ends at the wrap
  {"(1X,8(F9.4,1X))", {}, 1},                                         // one empty line
  {"(/,T2,'LA MATRIZ DE ADMITANCIAS ES:',/)", {}, 3},
  {"(75('-'),/,t5,'Los Voltajes en la iteracion k=',2x,i4,/)", {integer{100000}}, 3},
  {"(t10,'Perdidas =',f12.5,2x,f12.5,2x,'(MVA)')", {1.5f, -0.25f}, 1},
  {"(T20,'abc',T2,I3,F6.4)", {integer{7}, -0.5f}, 1},       // a move back: the fields before
  {"(T5,'abcdef',T7,I2)", {integer{42}}, 1},                // a field over a literal
  {"(2(I2,'|'),F4.1,F8.3)", {integer{-1}, integer{0}, kInf, -kInf}, 1},  // +Inf, -Infinity
  {"(F5.3,1X,F2.0,1X,F3.1)", {-0.125f, 3.f, 99.f}, 1},  // "-.125", "3.", "***"
};
// clang-format on

TEST(LineReader, ReadsBackWhatTheInterpreterPrinted) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.text);
    const TemplateLayout layout = parsed(c.text);
    const std::vector<std::string> lines = printed(layout, c.values);
    ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
    // The reader needs the number of values to know where the statement stops: with
    // "(1X,8(F9.4,1X))" 8 values make one line, while 11 wrap and leave three for a second line.
    LineReader reader(layout, static_cast<int>(c.values.size()));
    std::vector<Value> again;
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      // Checked before every line and once more, reversed, after the loop, so the reader must
      // expect exactly as many lines as were printed.
      ASSERT_FALSE(reader.done());
      // Without its trailing blanks too, as a saved report may have it.
      const std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
      const LineRead read = reader.read(trimmed);
      ASSERT_TRUE(read.follows()) << "departs at " << read.departure;
      // The length is that of the whole printed line, not of its last field: in the row with T20
      // and then T2, the fields end in column 10 but the literal reaches column 22.
      EXPECT_EQ(read.length, static_cast<int>(line.size()));
      for (const ReadField& f : read.fields) {
        // The size of `again` is the index of the next value, because each field adds one entry.
        // It runs on across lines: after the eight fields of a full matrix row, the next line
        // begins with c.values[8].
        const Value& original = c.values[again.size()];
        // A number too wide for its field leaves no digits to read, as 99 in F3.1, where "99.0"
        // needs four columns and "***" is printed.
        if (f.asterisks)
          again.push_back(original);  // unknown: printed again from the original
        else if (f.field == 'I')
          again.push_back(static_cast<integer>(f.value));
        else
          again.push_back(static_cast<real>(f.value));
      }
    }
    EXPECT_TRUE(reader.done());
    // Values are not compared directly, because NaN is unequal to itself and printing rounds to
    // the field's decimals. Equal counts are required first, then equal printed lines.
    ASSERT_EQ(again.size(), c.values.size());
    // The values read print the same bytes through the same layout.
    EXPECT_EQ(printed(layout, again), lines);
  }
}

// One line given to a fresh reader, with the place where it should stop matching the layout.
struct Departure {
  const char* text;
  int values;
  const char* line;
  // Columns count from 1. A bad field is reported at its first column, wherever the fault in it
  // lies: f10.5 fills columns 10-19, so "1.0600" with a blank after it departs at 10. A literal is
  // reported at the first character that differs: 'Magnitud' fills 13-20, so losing its last
  // letter gives 20.
  int column;  // 0: the line follows
  At at;
};

// clang-format off
const Departure kDepartures[] = {
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1     1.06000     0.000",  0, At::kNothing},
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1     1.0600      0.000", 10, At::kField},   // 4 decimals
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "  x   1     1.06000     0.000",  3, At::kBlank},
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1     1.06000     0.000 ", 0, At::kNothing},  // a blank
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1     1.06000     0.000x", 30, At::kPastEnd},
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1     1.06000",             22, At::kField},  // cut
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "     01     1.06000     0.000",  0, At::kNothing},  // 0 first: taken
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1     1.06000    0.00 0", 22, At::kField},   // a blank inside
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1      .06000     0.000", 10, At::kField},   // room for 0
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1        +Inf     0.000",  0, At::kNothing},  // either spelling
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1   +Infinity     0.000",  0, At::kNothing},
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1         NaN  ********",  0, At::kNothing},
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1  **********  ******* ", 22, At::kField},   // 7 of 8
  {"(t5,i3,2x,f10.5,2x,f8.3)", 3, "      1         nan     0.000", 10, At::kField},
  {"(t5,'Nodo',4x,'Magnitud')", 0, "    Nodo    Magnitud",         0, At::kNothing},
  {"(t5,'Nodo',4x,'Magnitud')", 0, "    Nodo    Magnitu",         20, At::kLiteral},  // cut
  {"(t5,'Nodo',4x,'Magnitud')", 0, "    nodo    Magnitud",         5, At::kLiteral},
  {"(1X,8(F9.4,1X))",           2, "    1.0000    2.0000",          0, At::kNothing},
  {"(1X,8(F9.4,1X))",           2, "   1.0000    2.0000",           2, At::kField},
};
// clang-format on

TEST(LineReader, TellsTheColumnWhereALineDeparts) {
  for (const Departure& c : kDepartures) {
    SCOPED_TRACE(std::string(c.text) + " | " + c.line);
    // The headings pass 0 values. The matrix rows pass 2 of the 8 their group could take, so the
    // line is expected to end after the second field.
    LineReader reader(parsed(c.text), c.values);
    const LineRead read = reader.read(c.line);
    EXPECT_EQ(read.departure, c.column);
    EXPECT_EQ(read.at, c.at);
  }
}

TEST(LineReader, FieldsBeforeTheDepartureAreKeptAndALineTooManyDeparts) {
  // No number of values is given here; one line then completes the statement, as done() shows
  // below.
  LineReader reader(parsed("(t5,i3,2x,f10.5,2x,f8.3)"));
  const LineRead read = reader.read("      1  **********     0.00");
  EXPECT_EQ(read.departure, 22);
  ASSERT_EQ(read.fields.size(), 2u);
  EXPECT_EQ(read.fields[0].value, 1.0);
  EXPECT_EQ(read.fields[1].column, 10);
  EXPECT_TRUE(read.fields[1].asterisks);
  // A line that departs still counts as the statement's line, so the reader does not wait for a
  // corrected one. After that even an empty line is one too many.
  EXPECT_TRUE(reader.done());
  EXPECT_EQ(reader.read("").at, At::kPastEnd);
}

TEST(LineReader, SpecialValuesReadAsTheRendererSpellsThem) {
  ReadField f;
  // The width is the length of the text passed in, so this is an F10.4 field. ASSERT_TRUE guards
  // each look at `f`, which is shared by all the calls.
  ASSERT_TRUE(read_field("       NaN", 'F', 4, f));
  EXPECT_TRUE(std::isnan(f.value));
  ASSERT_TRUE(read_field("-Infinity", 'F', 4, f));
  EXPECT_EQ(f.value, -std::numeric_limits<double>::infinity());
  ASSERT_TRUE(read_field("    +Inf", 'F', 2, f));
  EXPECT_EQ(f.value, std::numeric_limits<double>::infinity());
  ASSERT_TRUE(read_field("  -0.0000", 'F', 4, f));
  // The sign needs its own check, since -0.0 == 0.0 holds and the comparison below would accept
  // either zero.
  EXPECT_TRUE(std::signbit(f.value));
  EXPECT_EQ(f.value, 0.0);
  // NaN is a spelling for F fields only, and a field of nothing but blanks is refused rather than
  // read as zero.
  EXPECT_FALSE(read_field("      NaN", 'I', 0, f));
  EXPECT_FALSE(read_field("   ", 'I', 0, f));
}

}  // namespace
}  // namespace lf
