#pragma once
// The expressions of a case file, evaluated in binary64 as the case's own language evaluates
// them, so that a value converted by the case's statements (ohms to per unit, kW to MW) is the
// very double the case's own tools compute:
//
//   precedence, loosest first:  + -  (binary, left to right)
//                               * / .* ./  (left to right)
//                               + -  (unary: -2^2 is -4)
//                               ^ .^  (left to right: 2^3^2 is 64; 2^-1 is 0.5)
//   operands: numbers, Inf, NaN, pi, variables, mpc.baseMVA, mpc.M(ROW, COL), mpc.M(:, COLS)
//   functions: sqrt sin cos tan asin acos atan exp log abs
//
// Each + - * / and sqrt is one correctly rounded operation; x^2 is x*x, the correctly rounded
// square; other powers and the functions are the C library's. A value is a number or, read
// from mpc.M(:, COLS), a matrix whose operations run element by element. Whatever else the
// language has (comparisons, other calls, other indexing, complex results) is a fault that
// names the construct.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/case_data.h"
#include "import/cursor.h"
#include "import/token.h"

namespace lf::importer {

/// What an expression may read besides numbers, functions and constants.
class Scope {
 public:
  virtual ~Scope() = default;
  /// The result variable of the case function ("mpc").
  virtual const std::string& result_name() const = 0;
  virtual std::optional<double> variable(const std::string& name) const = 0;
  /// A scalar field of the result (baseMVA), if assigned.
  virtual std::optional<double> scalar_field(const std::string& field) const = 0;
  /// A matrix field of the result (bus, gen, branch), if assigned.
  virtual const Matrix* matrix_field(const std::string& field) const = 0;
};

/// A number or a matrix, and how it came about, for the summary's account of an update.
struct Value {
  std::size_t rows = 1, cols = 1;
  double x = 0;               ///< the value of a number
  std::vector<double> cells;  ///< the values of a matrix, row by row

  enum class Form { kConstant, kColumns, kScaled, kOther };
  Form form = Form::kConstant;
  std::string field;         ///< kColumns, kScaled: the matrix read
  std::vector<int> columns;  ///< kColumns, kScaled: its columns, 0-based
  Op op = Op::kTimes;        ///< kScaled: kTimes or kDivide
  double factor = 0;         ///< kScaled: the number it multiplies by or divides by
  std::vector<std::pair<std::string, int>> read;  ///< every (matrix, column) read

  bool scalar() const { return rows == 1 && cols == 1; }
  double at(std::size_t k) const { return scalar() ? x : cells[k]; }
};

/// Where an expression stands: in a statement it ends at what cannot continue it; in a matrix
/// a blank before a signed term or an operand also ends it ("1 -2" is two cells, "1 - 2" one).
enum class Context { kStatement, kMatrixCell };

/// Reads one expression at the cursor and evaluates it, leaving the cursor after the blanks
/// that follow it; `end`, if given, receives the position just after its last character.
/// A fault ends the read.
Result<Value> evaluate(Cursor& cursor, const Scope& scope, Context context,
                       std::size_t* end = nullptr);

/// The column list of mpc.M(:, COLS) at the cursor: one index, or a bracketed list of them
/// (numbers or names), each checked against the columns of `m`, named `matrix` in messages;
/// 0-based.
Result<std::vector<int>> column_list(Cursor& cursor, const Scope& scope, const std::string& matrix,
                                     const Matrix& m, int line);

/// Appended to the message of a construct that is not evaluated: the message says what it is,
/// not what running it would have done.
inline constexpr const char* kUnconverted = ", so nothing was written";

}  // namespace lf::importer
