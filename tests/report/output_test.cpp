#include "report/output.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/text.h"

namespace lf {
namespace {

using Lines = std::vector<std::string>;
using test::blanks;
using test::ChannelCapture;
using test::crlf_lines;

// Templates of the shapes the report uses, compiled as the program compiles its own (whose
// printers are tested in their rooms and by the golden runs).
constexpr const TemplateLayout& kLineRow = report_template<"(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)">;
constexpr const TemplateLayout& kRowOfEight = report_template<"(1X,8(F9.4,1X))">;
constexpr const TemplateLayout& kHeading =
    report_template<"(/,T2,'LA MATRIZ DE ADMITANCIAS ES:',/)">;
constexpr const TemplateLayout& kColumns = report_template<"(t5,'Nodo',4x,'Magnitud',4x,'Angulo')">;
constexpr const TemplateLayout& kCountHeading =
    report_template<"(75('-'),/,t5,'Los Voltajes en la iteracion k=',2x,i4,/)">;
constexpr const TemplateLayout& kValueRow = report_template<"(t5,i3,2x,f10.5,2x,f8.3)">;
constexpr const TemplateLayout& kTableHeading = report_template<
    "(T6,'NUMERO DE ENLACES',2X,I3,/,T6,'NOP',1X,'A',1X,'NOQ',8X,'Impedancia',7X,"
    "'Admitancia shunt',/,5x,50('-'))">;
constexpr const TemplateLayout& kTrailingLiteral = report_template<
    "(/,t10,'Las perdidas de potencia de transmision son:',/,"
    "t10,'Perdidas =',f12.5,2x,f12.5,2x,'(MVA)')">;

// A template parsed at run time, for tables of cases; `text` outlives the statement.
TemplateLayout parsed(const char* text) {
  static std::vector<ParsedTemplate> kept;  // the layouts' storage, kept to the end
  kept.push_back(parse_template(text));
  return kept.back().layout(text);
}

// The console lines of one statement with `template_text` and the given real values.
std::string console_of_reals(const TemplateLayout& layout, int count) {
  ChannelCapture capture;
  begin_output(kConsoleChannel, layout);
  for (int i = 1; i <= count; ++i)
    put_real(static_cast<real>(i));
  end_output();
  return capture.console();
}

// clang-format off
TEST(OutputStatement, LineTableRow) {
  ChannelCapture capture;
  print_statement(kConsoleChannel, kLineRow, integer{1}, integer{2},
                  Complex{0.02f, 0.06f}, Complex{0.0f, 0.03f});
  //                        T5     I3    3X    I3    2X   F10.4 re     F10.4 im     2x   f9.4 re
  const std::string row = "    " "  1" "   " "  2" "  " "    0.0200" "    0.0600" "  " "   0.0000"
                          "   0.0300";  // f9.4 im
  ASSERT_EQ(row.size(), 55u);
  EXPECT_EQ(capture.console(), crlf_lines({row}));
}

TEST(OutputStatement, MatrixRowByNumberOfValues) {
  // 1X, then F9.4 and 1X eight times; the 1X after the last field is dropped.
  const std::string line1 = " " "   1.0000" " " "   2.0000" " " "   3.0000" " " "   4.0000" " "
                            "   5.0000" " " "   6.0000" " " "   7.0000" " " "   8.0000";
  // The continuation starts at the group, one column further left.
  const std::string line2 = "   9.0000" " " "  10.0000" " " "  11.0000" " " "  12.0000" " "
                            "  13.0000" " " "  14.0000" " " "  15.0000";
  ASSERT_EQ(line1.size(), 80u);
  ASSERT_EQ(line2.size(), 69u);
  EXPECT_EQ(console_of_reals(kRowOfEight, 1), crlf_lines({"    1.0000"}));
  EXPECT_EQ(console_of_reals(kRowOfEight, 5), crlf_lines({line1.substr(0, 50)}));
  EXPECT_EQ(console_of_reals(kRowOfEight, 8), crlf_lines({line1}));
  EXPECT_EQ(console_of_reals(kRowOfEight, 9), crlf_lines({line1, "   9.0000"}));
  EXPECT_EQ(console_of_reals(kRowOfEight, 15), crlf_lines({line1, line2}));
}

TEST(OutputStatement, HeadingsWithoutValues) {
  ChannelCapture capture;
  print_statement(kConsoleChannel, kHeading);
  print_statement(kConsoleChannel, kColumns);
  EXPECT_EQ(capture.console(), crlf_lines({"",
                                           " LA MATRIZ DE ADMITANCIAS ES:",
                                           "",
                                           "    Nodo    Magnitud    Angulo"}));
}

TEST(OutputStatement, VoltageHeadingAndRow) {
  ChannelCapture capture;
  print_statement(kConsoleChannel, kCountHeading, integer{7});
  print_statement(kConsoleChannel, kValueRow, integer{2}, 1.05f, -2.5f);
  EXPECT_EQ(capture.console(), crlf_lines({
      std::string(75, '-'),
      "    Los Voltajes en la iteracion k=" "  " "   7",  // literal in 5-35, i4 in 38-41
      "",
      "    " "  2" "  " "   1.05000" "  " "  -2.500",     // t5 first: text from column 5
  }));
}

TEST(OutputStatement, HeadingRunsOnAfterItsOnlyValue) {
  ChannelCapture capture;
  print_statement(kConsoleChannel, kTableHeading, integer{2});
  EXPECT_EQ(capture.console(), crlf_lines({
      "     NUMERO DE ENLACES" "  " "  2",  // the value in columns 25-27
      "     NOP A NOQ" + blanks(8) + "Impedancia" + blanks(7) + "Admitancia shunt",
      blanks(5) + std::string(50, '-'),
  }));
}

TEST(OutputStatement, LossesKeepTheirTrailingLiteral) {
  ChannelCapture capture;
  print_statement(kConsoleChannel, kTrailingLiteral, Complex{1.5f, -0.25f});
  EXPECT_EQ(capture.console(), crlf_lines({
      "",
      blanks(9) + "Las perdidas de potencia de transmision son:",
      blanks(9) + "Perdidas =" "     1.50000" "  " "    -0.25000" "  " "(MVA)",
  }));
}
// clang-format on

TEST(OutputStatement, FreeFormWritesOneEmptyLine) {
  ChannelCapture capture;
  begin_output(kConsoleChannel);
  end_output();
  EXPECT_EQ(capture.console(), "\r\n");
}

TEST(OutputStatement, PendingMoves) {
  struct Case {
    const char* text;
    Lines lines;
  };
  const Case cases[] = {
      {"(3X,2X,'a')", {"     a"}},           // skips add up
      {"(T10,2X,'a')", {blanks(11) + "a"}},  // a skip adds to a pending column
      {"('abcdef',T2,2X,'Z')", {"abcZef"}},  // moving left overwrites; the extent stays
      {"('a',5X,/,'b',T20)", {"a", "b"}},    // moves before a line end or the end are dropped
      {"(2X)", {""}},
      {"(/,'a',//)", {"", "a", "", ""}},  // one line more than the line ends
      {"('it''s',1X,\"say \"\"hi\"\"\")", {"it's say \"hi\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ChannelCapture capture;
    print_statement(kConsoleChannel, parsed(c.text));
    EXPECT_EQ(capture.console(), crlf_lines(c.lines));
  }
  // The next statement starts afresh at column 1 with no pending move.
  ChannelCapture capture;
  print_statement(kConsoleChannel, report_template<"('a',T30)">);
  print_statement(kConsoleChannel, report_template<"('b')">);
  EXPECT_EQ(capture.console(), crlf_lines({"a", "b"}));
}

TEST(OutputStatement, WrapAround) {
  {
    // Back to the last group of the outer list, not to an earlier one nor to the start.
    ChannelCapture capture;
    print_statement(kConsoleChannel, report_template<"(I1,2(I1),'x',(I1,'y'),'z')">, integer{1},
                    integer{2}, integer{3}, integer{4}, integer{5}, integer{6});
    EXPECT_EQ(capture.console(), crlf_lines({"123x4yz", "5yz", "6yz"}));
  }
  {
    // The outer group with its full count, not the group nested in it.
    ChannelCapture capture;
    print_statement(kConsoleChannel, report_template<"(I1,2(I1,(I1,'i')),'e')">, integer{1},
                    integer{2}, integer{3}, integer{4}, integer{5}, integer{6}, integer{7});
    EXPECT_EQ(capture.console(), crlf_lines({"123i45ie", "67i"}));
  }
  {
    // Without a group, back to the first item; the imaginary part of a complex value may be
    // the one that wraps.
    ChannelCapture capture;
    print_statement(kConsoleChannel, report_template<"(T3,F4.1)">, Complex{1.0f, -2.0f});
    EXPECT_EQ(capture.console(), crlf_lines({"   1.0", "  -2.0"}));
  }
  {
    // Wrapped with no further value: end_output adds no line.
    ChannelCapture capture;
    print_statement(kConsoleChannel, report_template<"(I3,/)">, integer{4});
    print_statement(kConsoleChannel, report_template<"(I3)">, integer{5});
    EXPECT_EQ(capture.console(), crlf_lines({"  4", "", "  5"}));
  }
}

TEST(OutputStatement, ProgrammingErrorsThrow) {
  ChannelCapture capture;
  begin_output(kConsoleChannel, kValueRow);
  try {
    put_real(1.0f);
    ADD_FAILURE() << "a real for i3 was taken";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(),
                 "output statement \"(t5,i3,2x,f10.5,2x,f8.3)\": a real value for the integer "
                 "field I3");
  }
  begin_output(kConsoleChannel, kRowOfEight);
  EXPECT_THROW(put_integer(1), std::logic_error);  // integer for F9.4
  EXPECT_THROW(begin_output(kConsoleChannel, report_template<"(2000(1000000X),'a')">),
               std::logic_error);  // a line longer than a channel takes
  begin_output(kConsoleChannel, report_template<"('no fields')">);
  EXPECT_THROW(put_integer(1), std::logic_error);
  begin_output(kConsoleChannel);
  EXPECT_THROW(put_real(1.0f), std::logic_error);  // the free-form statement takes no value
  begin_output(kConsoleChannel, report_template<"(I1,2('-'))">);
  put_integer(1);
  EXPECT_THROW(put_integer(2), std::logic_error);  // the point of return has no field
  EXPECT_THROW(put_integer(1), std::logic_error);  // outside a statement
  EXPECT_THROW(end_output(), std::logic_error);
  begin_output(kConsoleChannel, report_template<"('a')">);
  EXPECT_THROW(begin_output(kConsoleChannel, report_template<"('b')">),
               std::logic_error);  // overlapping
  // Nothing of the abandoned statements reached the channel; a later statement works.
  print_statement(kConsoleChannel, report_template<"('ok',I2)">, integer{1});
  EXPECT_EQ(capture.console(), crlf_lines({"ok 1"}));
}

}  // namespace
}  // namespace lf
