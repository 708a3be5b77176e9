/*
 * Feeds complete case texts to read_case and checks the Result that comes back: for accepted texts
 * the kept numbers, their source text and line numbers, and for refused ones the exact fault line
 * and message. Most inputs start from CaseText, whose rows, base or extra statements a test
 * changes before calling text(). Small helpers then cut, replace or repeat parts of that string.
 * Since faults are compared by line, the expected numbers depend on the layout of CaseText's
 * default text, and a line added there shifts them.
 */
#include "import/case_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/case_text.h"
#include "import/expression.h"
#include "import/shortest_text.h"

namespace lf::importer {
namespace {

using test::CaseText;

// Copies the cells as they were written rather than as they were parsed, so a comparison can tell
// "1d0" from "1" and "+15" from "15", which the numeric values cannot.
std::vector<std::string> texts(const Row& row) {
  std::vector<std::string> out;
  for (const Number& n : row.cells)
    out.emplace_back(n.text);
  return out;
}

// Everything a hand-written case may hold: comments everywhere, continuations, every separator,
// rows ending in ; or a line end, matrices and cells the importer does not need.
TEST(CaseReader, ReadsTheFormatAsUsersWriteIt) {
  const std::string text =
      "% a case written by hand\n"                       // 1
      "function mpc = handmade   % the result is mpc\n"  // 2
      "mpc.version = '2';\n"                             // 3
      "mpc.baseMVA = ...  the base power follows\n"      // 4
      "  1.0e+02;\n"                                     // 5
      "%% bus data\n"                                    // 6
      "mpc.bus = [\n"                                    // 7
      "\t1\t3\t0\t0\t0\t0\t1\t1.06\t0;  % tabs\n"        // 8
      "  2, 2, 20, 10, 0, 0, 1, 1, 0\n"                  // 9: commas, newline ends
      "  3 1 -.5 +15 ...  continued\n"                   // 10
      "    0 0 1 1d0 0 ;\n"                              // 11
      "];\r\n"                                           // 12
      "mpc.gen = [1 0 0 300 -300 1.06 100 1; 2 40 30 300 -300 1 100 1];\n"  // 13
      "mpc.branch = [\n"                                                    // 14
      "  1 2 0.02 0.06 0.06 0 0 0 0 0 1\n"                                  // 15
      "  % a comment line inside the matrix\n"                              // 16
      "\n"                                                                  // 17
      "  2 3 0.01 0.04 0.04 0 0 0 0 0 1;\n"                                 // 18
      "];\n"                                                                // 19
      "mpc.gencost = [2 0 0 3 0.11 5 150; 2 0 0 3 0.085 1.2 600];\n"
      "mpc.areas = [1 1];\n"
      "mpc.bus_name = {\n"
      "  'North % not a comment';\n"
      "  'It''s ; south';\n"
      "  \"Lake\";\n"
      "};\n"
      "mpc.info.source = 'by hand'; mpc.nothing = [];\n"
      "return;\n";
  // The fault is printed only when the assertion fails; value() is reached only after ok() has
  // held, here and in the other tests that expect success.
  const Result<CaseData> r = read_case(text);
  ASSERT_TRUE(r.ok()) << r.fault().line << ": " << r.fault().text;
  const CaseData& d = r.value();
  EXPECT_EQ(d.base_mva.text, "1.0e+02");
  EXPECT_EQ(d.base_mva.value, 100);
  EXPECT_EQ(d.base_mva_line, 4);

  ASSERT_EQ(d.bus.rows.size(), 3u);
  EXPECT_EQ(d.bus.line, 7);
  EXPECT_EQ(d.bus.rows[0].line, 8);
  EXPECT_EQ(d.bus.rows[1].line, 9);
  EXPECT_EQ(d.bus.rows[2].line, 10);
  EXPECT_EQ(texts(d.bus.rows[1]),
            (std::vector<std::string>{"2", "2", "20", "10", "0", "0", "1", "1", "0"}));
  EXPECT_EQ(texts(d.bus.rows[2]),
            (std::vector<std::string>{"3", "1", "-.5", "+15", "0", "0", "1", "1d0", "0"}));
  // The text keeps the user's spelling while the value is normalised: "-.5" gives -0.5, "+15"
  // gives 15, and "1d0", with d as the exponent letter, gives 1.
  EXPECT_EQ(d.bus.rows[2].cells[kPd].value, -0.5);
  EXPECT_EQ(d.bus.rows[2].cells[kQd].value, 15);
  EXPECT_EQ(d.bus.rows[2].cells[kVm].value, 1);

  ASSERT_EQ(d.gen.rows.size(), 2u);
  EXPECT_EQ(d.gen.rows[1].cells[kPg].text, "40");
  ASSERT_EQ(d.branch.rows.size(), 2u);
  EXPECT_EQ(d.branch.rows[1].line, 18);
  EXPECT_EQ(d.branch.rows[1].cells[kBrB].text, "0.04");
}

TEST(CaseReader, SkipsCommentBlocks) {
  const std::string text =
      "%{\n"                      // 1
      "  mpc.bus = [ not read\n"  // 2
      "  %{\n"                    // 3: blocks nest
      "  %}\n"                    // 4
      "%}\n"                      // 5
      "mpc.version = '2'; mpc.baseMVA = 100;\n"
      "mpc.bus = [1 3 0 0 0 0 1 1.06 0\n"  // 7
      "  %{\n"
      "  2 2 20 10 0 0 1 1 0\n"
      "  %}  \r\n"
      "  3 1 45 15 0 0 1 1 0];\n"  // 11
      "mpc.gen = []; mpc.branch = []; %{ not a block: text before it\n"
      "mpc.areas = [1 1];\n";
  const Result<CaseData> r = read_case(text);
  ASSERT_TRUE(r.ok()) << r.fault().line << ": " << r.fault().text;
  // The row of bus 2 lies inside a block and must not appear. The block's closing mark is followed
  // by spaces and a carriage return, and still closes it; otherwise the row of bus 3 would be
  // swallowed too.
  ASSERT_EQ(r.value().bus.rows.size(), 2u);
  EXPECT_EQ(r.value().bus.rows[1].line, 11);
  EXPECT_EQ(r.value().bus.rows[1].cells[kBusI].text, "3");
}

TEST(CaseReader, NeedsNoFunctionHeaderAndTakesItsResultName) {
  CaseText c;
  std::string text = c.text();
  // Cuts the first line with its newline, which leaves the statements without the function header.
  // The rest of the test builds on this shortened text.
  text.erase(0, text.find('\n') + 1);
  EXPECT_TRUE(read_case(text).ok());

  std::string renamed = "function c = t\n";
  // Rewrites each "mpc." as "c.": the text up to the hit is copied, the four characters are
  // skipped and "c." is added. When no hit is left, the count passed to append is npos, which
  // copies the remainder, and at becomes npos, which ends the loop.
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t hit = text.find("mpc.", at);
    renamed.append(text, at, hit == std::string::npos ? hit : hit - at);
    at = hit == std::string::npos ? hit : hit + 4;
    if (at != std::string::npos)
      renamed.append("c.");
  }
  EXPECT_TRUE(read_case(renamed).ok());
  const std::string other = "function c = t\n" + text;
  const Result<CaseData> r = read_case(other);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.fault().line, 2);
  EXPECT_EQ(r.fault().text,
            "only fields of 'c' are read, not of 'mpc'" + std::string(kUnconverted));
}

TEST(CaseReader, OverflowReadsAsInfinityAndUnderflowAsZero) {
  CaseText c;
  // Both 1e999 and 1e-999 lie outside the range of a double. The reader must accept them, giving a
  // signed infinity in the Pd and Qd cells and zero in the Vm cell's neighbour, Va.
  c.bus[2] = "3 1 1e999 -1e999 0 0 1 1 1e-999 230 1 1.1 0.9";
  const std::string text = c.text();
  const Result<CaseData> r = read_case(text);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().bus.rows[2].cells[kPd].value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(r.value().bus.rows[2].cells[kQd].value, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(r.value().bus.rows[2].cells[kVa].value, 0);
}

// Changes the first occurrence only. The text must contain `from`: otherwise find returns npos and
// replace throws std::out_of_range, which fails the test instead of passing an unchanged text to
// the reader.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The statements published cases use, read into the values they compute: names by position
// ("~" skips one), define_constants, variables, expressions in a scalar and in cells (written
// shortest, plain numbers keeping their text), column updates.
TEST(CaseReader, EvaluatesTheStatementsOfPublishedCases) {
  CaseText c;
  c.base = "50/3";
  c.bus[2] = "3 PQ 45 15 0 0 1 1 0 135/sqrt(3) 1 1.1 0.9";
  c.extra =
      "[~, ~, ~, ~, B, T, P, Q] = idx_bus;\n"
      "pf = 0.8; ...  a power factor\n"
      "mpc.bus(:, Q) = mpc.bus(:, P) * tan(acos(pf));\n"
      "mpc.branch(:, [BR_R, 4]) = mpc.branch(:, [BR_R, 4]) * 2;\n"
      "mpc.gen(:, VG) = 1;\n"
      "mpc.bus_name = {'a', 'b', 'c'}';\n";
  // The constants are declared ahead of the bus matrix, whose third row uses the name PQ as a
  // cell.
  const std::string text =
      replaced(c.text(), "mpc.version = '2';\n", "mpc.version = '2';\ndefine_constants;\n");
  const Result<CaseData> r = read_case(text);
  ASSERT_TRUE(r.ok()) << r.fault().line << ": " << r.fault().text;
  const CaseData& d = r.value();
  // A computed number has no source text of its own, so its text is the shortest one that reads
  // back as the same double: 50/3 gives 16.666666666666668.
  EXPECT_EQ(d.base_mva.text, "16.666666666666668");
  EXPECT_EQ(d.bus.rows[2].cells[kBusType].text, "1");
  EXPECT_EQ(d.bus.rows[2].cells[9].text, "77.94228634059948");
  // Qd = Pd * tan(acos(0.8)): acos and tan each rounded (0x1.7fffffffffffep-1, mpmath), then
  // the product.
  EXPECT_EQ(d.bus.rows[1].cells[kQd].value, 20 * 0x1.7fffffffffffep-1);
  // The updated Qd cell gets a new text along with its new value, whereas Pd, which the update
  // only reads, keeps the "20" it was written with.
  EXPECT_EQ(d.bus.rows[1].cells[kQd].text, shortest_text(20 * 0x1.7fffffffffffep-1));
  EXPECT_EQ(d.bus.rows[1].cells[kPd].text, "20");
  // The column list mixes a name and a number, BR_R and 4, and both columns are doubled: 0.02
  // becomes 0.04 and 0.06 becomes 0.12.
  EXPECT_EQ(texts(d.branch.rows[0]).at(kBrR), "0.04");
  EXPECT_EQ(texts(d.branch.rows[0]).at(kBrX), "0.12");
  EXPECT_EQ(d.gen.rows[1].cells[kVg].text, "1");
  EXPECT_EQ(d.evaluated.statements, 7u);      // 2 declarations, the scalar, pf, 3 updates
  EXPECT_EQ(d.evaluated.computed_cells, 2u);  // PQ and 135/sqrt(3)
  EXPECT_EQ(
      d.evaluated.descriptions,
      (std::vector<std::string>{"Qd computed from Pd", "r, x multiplied by 2", "Vg set to 1"}));
  // The transpose after the cell array of names causes no fault because the field is dropped; the
  // same mark after the bus matrix is refused in the malformed cases below.
  EXPECT_EQ(d.dropped, (std::vector<std::string>{"mpc.bus_name"}));
}

// A matrix keeps the columns its format names and counts the others; a row is still checked
// whole, and its values past the kept ones are read, not kept.
TEST(CaseReader, KeepsTheColumnsTheFormatNamesAndCountsTheRest) {
  CaseText c;
  std::string tail;
  // Adds 17 values, 14 to 30, to bus rows of 13, so each added value equals its own column number
  // counted from 1. That is why cells[16], the 17th column, must read "17".
  for (int k = 14; k <= 30; ++k)
    tail.append(" ").append(std::to_string(k));
  for (std::string& row : c.bus)
    row += tail;
  // Two tails add 34 values to the 10 of a gen row, which gives the 44 columns expected below.
  for (std::string& row : c.gen)
    row += tail + tail;
  c.extra = "mpc.gencost = [" + tail + tail + tail + "; " + tail + tail + tail + "];\n";
  const std::string text = c.text();
  const Result<CaseData> r = read_case(text);
  ASSERT_TRUE(r.ok()) << r.fault().line << ": " << r.fault().text;
  // `columns` counts what the file holds, while kept_columns() is what remains in the rows.
  EXPECT_EQ(r.value().bus.columns, 30u);
  EXPECT_EQ(r.value().bus.kept_columns(), kBusFormatColumns);
  EXPECT_EQ(r.value().bus.rows[2].cells[16].text, "17");
  EXPECT_EQ(r.value().gen.columns, 44u);
  EXPECT_EQ(r.value().gen.kept_columns(), kGenFormatColumns);
  EXPECT_EQ(r.value().dropped, (std::vector<std::string>{"mpc.gencost"}));

  // Only the second row grows, and only far beyond the kept columns, so the fault shows that
  // values which are not stored still count towards a row's width.
  c.bus[1] += " 31";
  const std::string ragged_text = c.text();
  const Result<CaseData> ragged = read_case(ragged_text);
  ASSERT_FALSE(ragged.ok());
  EXPECT_EQ(ragged.fault().text, "this row has 31 values, the rows before it 30");
}

// One refused text with the fault it must give. The message is compared whole, so any rewording in
// the reader has to be repeated here.
struct Malformed {
  const char* name;
  std::string text;
  int line;  // 0: the fault belongs to no line
  std::string message;
};

// Builds both the oversized inputs and their shortened quotes. A quote keeps 80 characters before
// the "...", prefix included: "mpc." leaves room for 76 letters of a field name, and the leading 1
// of a number for 79 zeros.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int k = 0; k < times; ++k)
    out += text;
  return out;
}

std::string with_bus_row(const std::string& row) {
  CaseText c;
  c.bus[1] = row;
  return c.text();
}

TEST(CaseReader, RefusesMalformedFilesWithTheLine) {
  const std::string good = CaseText{}.text();
  const std::string unconverted = kUnconverted;
  const std::vector<Malformed> cases = {
      {"no version", replaced(good, "mpc.version = '2';", ""), 0,
       "no mpc.version: only version 2 case files are read"},
      {"version 1", replaced(good, "'2'", "'1'"), 2,
       "version 1 case files are not read; save the case as version 2"},
      {"version 1 header", "function [baseMVA, bus, gen, branch] = case9\n", 1,
       "version 1 case files are not read; save the case as version 2"},
      {"version 3", replaced(good, "'2'", "'3'"), 2, "only version 2 case files are read"},
      {"no gen", replaced(good, "mpc.gen =", "mpc.gens ="), 0, "no mpc.gen matrix"},
      {"unclosed matrix", good.substr(0, good.find("];")), 4, "'[' is never closed"},
      {"ragged row", with_bus_row("2 2 20 10 0 0 1 1 0 230 1 1.1"), 6,
       "this row has 12 values, the rows before it 13"},
      {"too few columns",
       replaced(good, "mpc.baseMVA = 100;", "mpc.baseMVA = 100;\nmpc.bus = [1 3 0 0 0 0 1 1];"), 4,
       "mpc.bus has 8 columns; the first 9 are needed"},
      {"assigned twice", good + "mpc.bus = [];\n", 17, "mpc.bus is assigned a second time"},
      {"difference is one cell", with_bus_row("2 2 20 - 10 0 0 1 1 0 230 1 1.1 0.9"), 6,
       "this row has 12 values, the rows before it 13"},
      {"imaginary", with_bus_row("2 2 20 10i 0 0 1 1 0 230 1 1.1 0.9"), 6,
       "'10i': complex numbers are not read"},
      {"bad exponent", with_bus_row("2 2 20 1e+ 0 0 1 1 0 230 1 1.1 0.9"), 6,
       "malformed exponent in '1e+'"},
      {"double comma", with_bus_row("2,,2 20 10 0 0 1 1 0 230 1 1.1 0.9"), 6,
       "a comma without a value before it"},
      {"comma at row end", with_bus_row("2 2 20 10 0 0 1 1 0 230 1 1.1 0.9,"), 6,
       "a value must follow the comma"},
      {"stray letter", with_bus_row("2 2 20 10 0 0 1 1 0 230 1 1.1 x"), 6, "'x' has no value here"},
      {"control byte", with_bus_row(std::string("2 2 20 10 0 0 1 1 0 230 1 1.1 \x01")), 6,
       "unexpected '\\x01' in an expression"},
      {"indexed assignment", good + "mpc.bus(2, 3) = 25;\n", 17,
       "only mpc.bus(:, COLS) = EXPR is read, not other indexing" + unconverted},
      {"update of a dropped field", good + "mpc.gencost(:, 5) = 0;\n", 17,
       "indexed assignment to mpc.gencost is read only for mpc.bus, mpc.gen, mpc.branch and "
       "mpc.dcline after their matrix" +
           unconverted},
      {"field of another variable", good + "x.y = 1;\n", 17,
       "only fields of 'mpc' are read, not of 'x'" + unconverted},
      {"function call", good + "mpc.extra = zeros(3, 4);\n", 17,
       "a call of 'zeros' is not evaluated" + unconverted},
      {"call statement", good + "disp(mpc.bus);\n", 17,
       "a call of 'disp' is not evaluated" + unconverted},
      {"if", good + "if mpc.baseMVA > 50\n  mpc.baseMVA = 50;\nend\n", 17,
       "'if' (control flow) is not evaluated" + unconverted},
      {"for", good + "for k = 1:3\nend\n", 17,
       "'for' (control flow) is not evaluated" + unconverted},
      {"while", good + "while 0\nend\n", 17,
       "'while' (control flow) is not evaluated" + unconverted},
      {"declaration from another function", "[A, B] = idx_foo;\n" + good, 1,
       "a list of names is read only from idx_bus, idx_brch or idx_gen, not from 'idx_foo'" +
           unconverted},
      {"unclosed list of names", "[A, B\n = idx_bus;\n" + good, 1,
       "the list of names is never closed"},
      {"too many names",
       "[A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V] = "
       "idx_bus;\n" +
           good,
       1, "idx_bus gives 21 values, not 22"},
      {"a list of a million names", "[" + repeated("a ", 1000000) + "] = idx_gen;\n" + good, 1,
       "idx_gen gives 25 values, not 1000000"},
      {"matrix variable", good + "pd = mpc.bus(:, 3);\n", 17,
       "a variable holds one number; 'pd' is given a matrix"},
      {"update of another shape", good + "mpc.bus(:, [3 4]) = mpc.bus(:, 3);\n", 17,
       "mpc.bus(:, COLS) holds 3x2 values; the expression gives 3x1"},
      {"update before the matrix", "mpc.bus(:, 3) = 1;\n" + good, 1,
       "indexed assignment to mpc.bus is read only for mpc.bus, mpc.gen, mpc.branch and "
       "mpc.dcline after their matrix" +
           unconverted},
      {"element past the kept rows",
       [] {
         CaseText c;
         // The three default rows grow to 1100, which pushes the appended statement down by 1097
         // lines, from 17 to 1114. Row 1050 exists in the text but lies past the 1024 that are
         // kept, so the message must differ from one about a missing row.
         for (int b = 4; b <= 1100; ++b)
           c.bus.push_back(std::to_string(b) + " 1 1 1 0 0 1 1 0 230 1 1.1 0.9");
         return c.text() + "vb = mpc.bus(1050, 10);\n";
       }(),
       1114,
       "row 1050 of mpc.bus is past the first 1024 rows that are kept; the case has 1100 rows, "
       "far beyond the program"},
      {"scalar of a matrix", good + "mpc.baseMVA = mpc.bus(:, 3);\n", 17,
       "mpc.baseMVA must be a single number, not a matrix"},
      {"text after value", replaced(good, "100;", "100 200;"), 3,
       "unexpected '2' after mpc.baseMVA"},
      {"transpose", replaced(good, "];\nmpc.gen", "]';\nmpc.gen"), 8,
       "a transpose (') is not evaluated"},
      {"base matrix", replaced(good, "100;", "[100 1];"), 3, "mpc.baseMVA must be a single number"},
      {"strings in bus", with_bus_row("'two' 2 20 10 0 0 1 1 0 230 1 1.1 0.9"), 4,
       "mpc.bus must be a matrix of numbers"},
      {"unclosed string", good + "mpc.bus_name = {'North;\n'South'};\n", 17, "unclosed string"},
      {"unclosed cell", good + "mpc.bus_name = {'North';\n", 17, "'{' is never closed"},
      {"unclosed comment block", good + "%{\n%{\n%}\n", 17, "'%{' is never closed"},
      {"second header", good + "function mpc = u\n", 17, "a second function header"},
      {"header without result", "function t\n" + good.substr(good.find('\n') + 1), 1,
       "the function header must name its result: function mpc = NAME"},
      {"column past the kept ones",
       [] {
         CaseText c;
         // Six more values make 19 columns, so column 18 is present in the text but is not among
         // the 17 kept.
         for (std::string& row : c.bus)
           row += " 0 0 0 0 0 0";
         return c.text() + "vb = mpc.bus(1, 18);\n";
       }(),
       17,
       "column 18 of mpc.bus is past the 17 that the case format names, which are the ones read"},
      {"column list longer than the columns",
       good + "mpc.bus(:, [" + repeated("3 ", 14) + "]) = 1;\n", 17,
       "the column list of mpc.bus is longer than the 13 columns it has"},
      // Names of any length are quoted in 80 characters.
      {"long call name", good + repeated("f", 100) + "(1);\n", 17,
       "a call of '" + repeated("f", 80) + "...' is not evaluated" + unconverted},
      {"long result name",
       "function " + repeated("r", 90) + " = t\n" + repeated("r", 90) + ".x = 1;\n", 0,
       "no " + repeated("r", 80) + "....version: only version 2 case files are read"},
      {"long field in a column update", good + "mpc." + repeated("g", 100) + "(:, 1) = 1;\n", 17,
       "indexed assignment to mpc." + repeated("g", 76) +
           "... is read only for mpc.bus, mpc.gen, mpc.branch and mpc.dcline after their matrix" +
           unconverted},
      {"long number", with_bus_row("2 2 20 1" + repeated("0", 100) + "e+ 0 0 1 1 0 230 1 1.1 0.9"),
       6, "malformed exponent in '1" + repeated("0", 79) + "...'"},
  };
  for (const Malformed& m : cases) {
    SCOPED_TRACE(m.name);
    const Result<CaseData> r = read_case(m.text);
    // A text that is wrongly accepted ends the whole test here, since fault() would have nothing
    // to report; a wrong line or message only marks its case, and the loop goes on.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.fault().line, m.line);
    EXPECT_EQ(r.fault().text, m.message);
  }
}

}  // namespace
}  // namespace lf::importer
