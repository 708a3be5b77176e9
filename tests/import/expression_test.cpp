// The expression evaluator: each construct with the binary64 value it must yield, to the last
// bit, and each construct it refuses with its message.
//
// Expected values: exact where the arithmetic is exact; otherwise each operation of the
// expression evaluated in 200-bit arithmetic and rounded to binary64 before the next one
// (mpmath, independent of the C library), written as hex-float literals.

#include "import/expression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace lf::importer {
namespace {

class TestScope : public Scope {
 public:
  TestScope() {
    bus.line = 1;
    bus.columns = 4;
    for (const auto& cells : {std::vector<double>{1, 3, 100, 20}, {2, 1, 250, -50}}) {
      Row row;
      for (double x : cells)
        row.cells.push_back(Number{x, ""});
      bus.rows.push_back(row);
    }
  }
  const std::string& result_name() const override { return result; }
  std::optional<double> variable(const std::string& name) const override {
    const auto it = variables.find(name);
    return it == variables.end() ? std::nullopt : std::optional<double>(it->second);
  }
  std::optional<double> scalar_field(const std::string& field) const override {
    return field == "baseMVA" ? std::optional<double>(10) : std::nullopt;
  }
  const Matrix* matrix_field(const std::string& field) const override {
    return field == "bus" ? &bus : nullptr;
  }

  std::string result = "mpc";
  std::map<std::string, double> variables = {{"vb", 12.66}, {"sb", 10}, {"PD", 3}, {"QD", 4}};
  Matrix bus;
};

// The whole text as one expression of a statement.
Value eval(const std::string& text, const TestScope& scope = TestScope{}) {
  Cursor cursor(text);
  const Result<Value> v = evaluate(cursor, scope, Context::kStatement);
  EXPECT_TRUE(v.ok()) << text << ": " << (v.ok() ? "" : v.fault().text);
  EXPECT_TRUE(cursor.eof()) << "left: " << text.substr(cursor.at());
  return v.ok() ? v.value() : Value{};
}

std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

TEST(Expression, EvaluatesEachConstructToTheLastBit) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      // precedence and order
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"1 - 2 - 3", -4},  // left to right
      {"8 / 4 / 2", 1},
      {"2 ^ 3 ^ 2", 64},  // (2^3)^2
      {"-2^2", -4},       // unary minus looser than ^
      {"-2 ^ 0.5", -0x1.6a09e667f3bcdp+0},
      {"2^-1", 0.5},     // a sign after ^
      {"2^-1^2", 0.25},  // (2^-1)^2
      {"2 * -3", -6},
      {"- -3", 3},
      {"+4", 4},
      {"-(1 + 2) * 3", -9},
      {"0.1 + 0.2", 0x1.3333333333334p-2},
      {"0.1 + 0.2 + 0.3", 0x1.3333333333334p-1},    // (0.1 + 0.2) + 0.3
      {"0.1 + (0.2 + 0.3)", 0x1.3333333333333p-1},  // another rounding
      {"50/3", 0x1.0aaaaaaaaaaabp+4},
      {"1e3 / 3", 0x1.4d55555555555p+8},
      {"1d2 + .5", 100.5},
      {"2 .* 3 ./ 4", 1.5},
      {"2.^3", 8},
      // names and fields
      {"vb^2 / sb", 0x1.0070e2c12ad82p+4},  // 12.66 * 12.66 rounded, then / 10
      {"mpc.baseMVA / 4", 2.5},
      {"mpc.bus(2, PD)", 250},
      {"mpc.bus(1, 4) * 2", 40},
      // functions and constants
      {"135/sqrt(3)", 0x1.37c4e6b5e15e8p+6},
      {"sin(acos(0.9))", 0x1.be59eba3a1659p-2},
      {"exp(log(10))", 0x1.4000000000001p+3},
      {"atan(1) * 4", 0x1.921fb54442d18p+1},
      {"cos(pi / 3)", 0x1.0000000000001p-1},
      {"tan(pi / 4)", 0x1.fffffffffffffp-1},
      {"asin(0.5)", 0x1.0c152382d7366p-1},
      {"abs(-3.5)", 3.5},
      {"pi()", 0x1.921fb54442d18p+1},
      {"2 ^ 0.5", 0x1.6a09e667f3bcdp+0},
      {"-Inf", -std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value v = eval(c.text);
    ASSERT_TRUE(v.scalar());
    EXPECT_EQ(bits(v.x), bits(c.value)) << std::hexfloat << v.x << " != " << c.value;
  }
  EXPECT_TRUE(std::isnan(eval("NaN").x));
}

TEST(Expression, ColumnsRunElementByElementAndTellHowTheyCameAbout) {
  Value v = eval("mpc.bus(:, [PD QD]) / (vb^2 / sb)");
  ASSERT_EQ(v.rows, 2u);
  ASSERT_EQ(v.cols, 2u);
  const double z = 0x1.0070e2c12ad82p+4;
  EXPECT_EQ(v.cells, (std::vector<double>{100 / z, 20 / z, 250 / z, -50 / z}));
  EXPECT_EQ(v.form, Value::Form::kScaled);
  EXPECT_EQ(v.op, Op::kDivide);
  EXPECT_EQ(bits(v.factor), bits(z));
  EXPECT_EQ(v.columns, (std::vector<int>{2, 3}));

  v = eval("1000 * mpc.bus(:, PD)");
  EXPECT_EQ(v.cells, (std::vector<double>{100000, 250000}));
  EXPECT_EQ(v.form, Value::Form::kScaled);

  v = eval("mpc.bus(:, PD) .* mpc.bus(:, QD) + 1");
  EXPECT_EQ(v.cells, (std::vector<double>{2001, -12499}));
  EXPECT_EQ(v.form, Value::Form::kOther);
  EXPECT_EQ(v.read.size(), 2u);
}

// In a matrix a blank before a signed term or an operand starts a new cell.
TEST(Expression, MatrixCellsEndWhereTheLanguageEndsThem) {
  struct Case {
    const char* text;
    std::vector<double> cells;
  };
  const Case cases[] = {
      {"1 -2", {1, -2}}, {"1 - 2", {-1}},  {"1-2", {-1}},        {"1 +2", {1, 2}},
      {"1 * 2", {2}},    {"(1 -2)", {-1}}, {"2^-1 3", {0.5, 3}}, {"-2 ^2", {-4}},
  };
  const TestScope scope;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Cursor cursor(c.text);
    std::vector<double> cells;
    while (!cursor.eof())
      cells.push_back(evaluate(cursor, scope, Context::kMatrixCell).value().x);
    EXPECT_EQ(cells, c.cells);
  }
}

TEST(Expression, RefusesWhatItDoesNotEvaluate) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::string unconverted = kUnconverted;
  // The statement is refused with exactly `message`, on the line it stands on.
  const auto expect_fault = [](const std::string& text, const std::string& message) {
    SCOPED_TRACE(text);
    Cursor cursor(text);
    const Result<Value> v = evaluate(cursor, TestScope{}, Context::kStatement);
    ASSERT_FALSE(v.ok()) << "evaluated";
    EXPECT_EQ(v.fault().text, message);
    EXPECT_EQ(v.fault().line, 1);
  };
  const Case cases[] = {
      {"zeros(3, 4)", "a call of 'zeros' is not evaluated"},
      {"x.y", "a field of the variable 'x' is not read"},
      {"mpc.bus(1:2, 3)",
       "only mpc.bus(ROW, COL) and mpc.bus(:, COLS) are evaluated, not other "
       "indexing"},
      {"mpc.bus(1)",
       "only mpc.bus(ROW, COL) and mpc.bus(:, COLS) are evaluated, not other "
       "indexing"},
      {"mpc.bus(1, :)", "a whole row of mpc.bus is not evaluated"},
      {"vb(1)", "indexing the variable 'vb' is not evaluated"},
      {"mpc.bus", "the whole matrix mpc.bus is not evaluated; index it as mpc.bus(:, COLS)"},
  };
  for (const Case& c : cases)
    expect_fault(c.text, c.message + unconverted);
  const Case faults[] = {
      {"unknown + 1", "'unknown' has no value here"},
      {"sqrt(-1)", "sqrt of -1 is a complex value, not read"},
      {"log(-2)", "log of -2 is a complex value, not read"},
      {"acos(1.5)", "acos of 1.5 is a complex value, not read"},
      {"(-8)^(1/3)", "(-8)^0.3333333333333333 is a complex value, not read"},
      {"3i", "'3i': complex numbers are not read"},
      {"2x", "'2x' is not a number"},
      {"1e+", "malformed exponent in '1e+'"},
      {"(1 + 2", "')' is missing"},
      {"(1 + 2]", "')' expected, not ']'"},
      {"2 *", "an expression is missing at the end of the file"},
      {"mpc.bus(3, 1)", "row 3 of mpc.bus: it has 2 rows"},
      {"mpc.bus(1, 5)", "column 5 of mpc.bus: it has 4 columns"},
      {"mpc.bus(:, 1) * mpc.bus(:, 2)", "'*' between two matrices is not evaluated; use '.*'"},
      {"1 / mpc.bus(:, 1)", "division by a matrix is not evaluated; use './'"},
      {"mpc.bus(:, [1 2]) + mpc.bus(:, 1)", "matrices of 2x2 and 2x1 values in one operation"},
      {"mpc.gen(1, 1)", "mpc.gen is not a matrix read before this line"},
      {"1 // 2", "operator '//' is not evaluated"},
      {"mpc.bus(:, [1 2", "the column list of mpc.bus is never closed"},
  };
  for (const Case& c : faults)
    expect_fault(c.text, c.message);
}

// A transpose right after an operand: a number is its own, the columns of a matrix are refused
// with one message wherever the operand stands.
TEST(Expression, TransposeIsANumberOwnAndRefusedOnColumns) {
  const struct {
    const char* text;
    double value;
  } numbers[] = {
      {"2'", 2},
      {"(1 + 2)'", 3},
      {"2.'", 2},
      {"vb.'", 12.66},
      {"mpc.baseMVA'", 10},
      {"sqrt(4)' * 3", 6},
      {"2^3'", 8},
      {"-mpc.bus(1, 3)''", -100},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eval(c.text).x, c.value);
  }
  for (const std::string text : {"mpc.bus(:, 3)'", "2 * mpc.bus(:, [3 4]).'", "(mpc.bus(:, 3))'",
                                 "mpc.bus(:, 3)' * 2", "1 + sqrt(mpc.bus(:, 3))'"}) {
    SCOPED_TRACE(text);
    Cursor cursor(text);
    const Result<Value> v = evaluate(cursor, TestScope{}, Context::kStatement);
    ASSERT_FALSE(v.ok()) << "evaluated";
    EXPECT_EQ(v.fault().text, "a transpose (') is not evaluated");
  }
  // In a matrix a quote after a blank opens a string: the cell ends before it.
  Cursor cursor("2' 'a'");
  EXPECT_EQ(evaluate(cursor, TestScope{}, Context::kMatrixCell).value().x, 2);
  EXPECT_EQ(cursor.peek(), '\'');
}

// Nesting is bounded, so that a hostile file cannot exhaust the stack; a run of signs is no
// nesting at all.
TEST(Expression, NestingIsBoundedAndSignsAreNot) {
  auto nested = [](int levels, const std::string& open, const std::string& close) {
    std::string text;
    for (int k = 0; k < levels; ++k)
      text += open;
    text += "2";
    for (int k = 0; k < levels; ++k)
      text += close;
    return text;
  };
  EXPECT_EQ(eval(nested(100, "(", ")")).x, 2);
  EXPECT_EQ(eval(nested(100, "abs(", ")")).x, 2);
  const std::string too_deep =
      "parentheses, calls and indices nested deeper than 100 levels are not read";
  for (const std::string& text : {nested(101, "(", ")"), nested(1000000, "(", ")"),
                                  nested(101, "sqrt(", ")"), nested(101, "mpc.bus(1, ", ")")}) {
    SCOPED_TRACE(text.substr(0, 12));
    Cursor cursor(text);
    const Result<Value> v = evaluate(cursor, TestScope{}, Context::kStatement);
    ASSERT_FALSE(v.ok()) << "evaluated";
    EXPECT_EQ(v.fault().text, too_deep);
  }
  EXPECT_EQ(eval(std::string(1000001, '-') + "2").x, -2);
  EXPECT_EQ(eval(std::string(1000000, '-') + "2^2").x, 4);
}

}  // namespace
}  // namespace lf::importer
