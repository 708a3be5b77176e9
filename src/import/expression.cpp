// The evaluator of the case's expressions (expression.h): a recursive descent over the tokens
// (token.h) that evaluates as it parses, one function per precedence level, no tree. Each
// expression is read once, so nothing would be gained by keeping one.

#include "import/expression.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "import/shortest_text.h"
#include "import/token.h"

namespace lf::importer {

namespace {

// Parentheses, calls and indices nested deeper than this are refused: the evaluator recurses
// once per level, and a hostile file of a million '(' must not exhaust the stack.
constexpr int kMaxNesting = 100;

// A number, constant in the summary's sense: it reads no matrix.
Value number_value(double x) {
  Value v;
  v.x = x;
  return v;
}

// The operator as written, without the elementwise '.'.
const char* symbol(Op op) {
  switch (op) {
  case Op::kPlus:
    return "+";
  case Op::kMinus:
    return "-";
  case Op::kTimes:
  case Op::kElemTimes:
    return "*";
  case Op::kDivide:
  case Op::kElemDivide:
    return "/";
  case Op::kPower:
  case Op::kElemPower:
    break;
  }
  return "^";
}

// Merges what two operands read, for the summary.
void add_read(Value& to, const Value& from) {
  for (const auto& r : from.read) {
    bool seen = false;
    for (const auto& have : to.read)
      seen = seen || have == r;
    if (!seen)
      to.read.push_back(r);
  }
}

class Evaluator {
 public:
  Evaluator(Cursor& cursor, const Scope& scope) : c_(cursor), t_(cursor), scope_(scope) {}

  Result<Value> expression(Context context) {
    if (depth_++ > kMaxNesting) {
      return c_.fault("parentheses, calls and indices nested deeper than " +
                      std::to_string(kMaxNesting) + " levels are not read");
    }
    const Context outer = context_;
    context_ = context;
    Result<Value> v = additive();
    context_ = outer;
    --depth_;
    return v;
  }

  /// Where the expression just read ends, blanks after it aside.
  std::size_t end() const { return t_.end(); }

  Result<std::vector<int>> column_list(const std::string& target, const Matrix& m, int line) {
    std::vector<int> columns;
    auto column = [&](Context context) -> Status {
      LF_ASSIGN(const Value col, expression(context));
      LF_ASSIGN(const long long k, index_of(col, target, "column", m.columns, line));
      if (static_cast<std::size_t>(k) >= m.kept_columns()) {
        return fault_at(line, "column " + std::to_string(k + 1) + " of " + target +
                                  " is past the " + std::to_string(m.kept_columns()) +
                                  " that the case format names, which are the ones read");
      }
      // A list longer than the columns must name one twice; one of millions would cost that
      // many values in every row, and is refused.
      if (columns.size() == m.kept_columns())
        return fault_at(line, "the column list of " + target + " is longer than the " +
                                  std::to_string(m.kept_columns()) + " columns it has");
      columns.push_back(static_cast<int>(k));
      return {};
    };
    if (!peek().is(TokenKind::kOpenBracket)) {
      LF_TRY(column(Context::kStatement));
      return columns;
    }
    // [a, b c]: items separated by blanks or commas, on one line.
    t_.take();
    while (true) {
      const Token& t = peek();
      if (t.is(TokenKind::kComma)) {
        t_.take();
      } else if (t.is(TokenKind::kCloseBracket)) {
        t_.take();
        break;
      } else if (t.is(TokenKind::kEnd) || t.is(TokenKind::kLineEnd)) {
        return fault_at(line, "the column list of " + target + " is never closed");
      } else {
        LF_TRY(column(Context::kMatrixCell));
      }
    }
    if (columns.empty())
      return fault_at(line, "an empty column list of " + target + " is not evaluated");
    return columns;
  }

 private:
  Cursor& c_;
  Tokens t_;
  const Scope& scope_;
  Context context_ = Context::kStatement;
  int depth_ = 0;  // expressions open around the one being read

  bool in_matrix() const { return context_ == Context::kMatrixCell; }
  const Token& peek() { return t_.peek(); }
  // Takes the token, which must be of `kind`; otherwise `message` is the fault.
  Status expect(TokenKind kind, const std::string& message, int line) {
    if (!peek().is(kind))
      return fault_at(line, message);
    t_.take();
    return {};
  }

  // In a matrix, "a -b" starts a new cell and "a - b" subtracts.
  bool ends_cell_before_sign(const Token& sign) const {
    return in_matrix() && sign.blank_before && !sign.blank_after;
  }

  // Each level keeps its operand in the Result it returns: one object, built in place, so that a
  // value passing through a level (most cells are a number alone) is neither moved nor copied.

  // The loosest level: binary + and -, left to right.
  Result<Value> additive() {
    Result<Value> v = term();
    while (v.ok()) {
      const Token& t = peek();
      if (!(t.is(Op::kPlus) || t.is(Op::kMinus)) || ends_cell_before_sign(t))
        break;
      const Op op = t.op;
      t_.take();
      v = then(v, term(), op);
    }
    return v;
  }

  // * / .* ./, left to right; "//" is a fault rather than two divisions.
  Result<Value> term() {
    Result<Value> v = unary();
    while (v.ok()) {
      const Token& t = peek();
      if (!(t.is(Op::kTimes) || t.is(Op::kDivide) || t.is(Op::kElemTimes) || t.is(Op::kElemDivide)))
        break;
      if (t.text == "**" || t.text == "//") {
        v = c_.fault("operator '" + std::string(t.text) + "' is not evaluated");
        break;
      }
      const Op op = t.op;
      t_.take();
      v = then(v, unary(), op);
    }
    return v;
  }

  // `v` op `rhs`, or the first fault of either.
  Result<Value> then(const Result<Value>& v, const Result<Value>& rhs, Op op) {
    if (!rhs.ok())
      return rhs.fault();
    return combine(v.value(), rhs.value(), op);
  }

  // A run of signs, read in a loop, not by recursion, so that its length is no bound; whether
  // it negates.
  bool signs() {
    bool negative = false;
    while (peek().is(Op::kPlus) || peek().is(Op::kMinus)) {
      negative = negative != peek().is(Op::kMinus);
      t_.take();
    }
    return negative;
  }

  // A sign binds looser than ^ (-2^2 is -(2^2)) and tighter than * and /; negation is exact,
  // so -a*b and -(a*b) are the same double either way.
  Result<Value> unary() {
    const bool negative = signs();
    Result<Value> v = power();
    if (negative && v.ok())
      negate(v.value());
    return v;
  }

  // Powers bind tighter than a sign before them and take a sign after them: -2^2 is -4,
  // 2^-1 is 0.5, and 2^-1^2 is (2^-1)^2 as the language reads it.
  Result<Value> power() {
    Result<Value> v = operand();
    while (v.ok() && (peek().is(Op::kPower) || peek().is(Op::kElemPower))) {
      const Op op = peek().op;
      t_.take();
      const bool negative = signs();
      Result<Value> e = operand();
      if (negative && e.ok())
        negate(e.value());
      v = then(v, e, op);
    }
    return v;
  }

  // A primary and the transposes right after it: a number is its own transpose; the columns
  // of a matrix are refused, since the evaluator keeps no orientation to turn.
  Result<Value> operand() {
    Result<Value> v = primary();
    while (v.ok() && peek().is(TokenKind::kTranspose) && !peek().blank_before) {
      if (!v.value().scalar()) {
        v = c_.fault("a transpose (') is not evaluated");
        break;
      }
      t_.take();
    }
    return v;
  }

  // A number, a parenthesized expression, or a name (variable, constant, function, field).
  Result<Value> primary() {
    const Token& t = peek();
    if (t.is(TokenKind::kNumber) || t.is(TokenKind::kBadNumber))
      return literal();
    if (t.is(TokenKind::kOpen)) {
      t_.take();
      LF_ASSIGN(Value v, expression(Context::kStatement));
      const Token& close = peek();
      if (!close.is(TokenKind::kClose))
        return c_.fault(close.is(TokenKind::kEnd) || close.is(TokenKind::kLineEnd)
                            ? std::string("')' is missing")
                            : "')' expected, not '" + shown(close.first()) + "'");
      t_.take();
      return v;
    }
    if (t.is(TokenKind::kName))
      return named();
    const char c = t.first();
    if (t.is(TokenKind::kEnd))
      return c_.fault("an expression is missing at the end of the file");
    if (t.is(TokenKind::kLineEnd))
      return c_.fault("a value is missing at the end of the line");
    if (c == ';' || c == ',' || c == ']' || c == ')')
      return c_.fault("a value is missing before '" + shown(c) + "'");
    return c_.fault("unexpected '" + shown(c) + "' in an expression");
  }

  // A number token, and what may not follow it directly: "2x", "3i", "1.5.2", "2(".
  Result<Value> literal() {
    const Token number = peek();
    if (number.is(TokenKind::kBadNumber))
      return c_.fault("malformed exponent in '" + clipped(number.text) + "'");
    t_.take();
    const Token& next = peek();
    const bool joined =
        !next.blank_before &&
        (next.is(TokenKind::kName) || next.is(TokenKind::kNumber) ||
         next.is(TokenKind::kBadNumber) || next.is(TokenKind::kOpen) || next.first() == '_');
    if (joined) {
      // No more of a long number than the message shows.
      std::string written(number.text.substr(0, kShownLimit + 1));
      written.append(shown(next.first()));
      const bool imaginary = next.is(TokenKind::kName) && (next.text == "i" || next.text == "j");
      return c_.fault(std::string("'") + clipped(written) +
                      (imaginary ? "': complex numbers are not read" : "' is not a number"));
    }
    return number_value(literal_value(number.text));
  }

  // A variable wins over a function or constant of the same name, as in the language.
  Result<Value> named() {
    const int line = peek().line;
    const std::string name(peek().text);
    t_.take();
    if (name == scope_.result_name())
      return field_of_result(line);
    // A blank before '(' in a matrix starts a new cell: "[a (1)]" is two cells.
    const Token& next = peek();
    const bool adjacent = !next.blank_before || !in_matrix();
    const bool call = next.is(TokenKind::kOpen) && adjacent;
    if (next.is(TokenKind::kField) && adjacent)
      return c_.fault("a field of the variable '" + clipped(name) + "' is not read" + kUnconverted);
    if (!call) {
      if (const std::optional<double> v = scope_.variable(name))
        return number_value(*v);
      if (name == "pi")
        return number_value(std::numbers::pi);
      if (name == "Inf" || name == "inf")
        return number_value(std::numeric_limits<double>::infinity());
      if (name == "NaN" || name == "nan")
        return number_value(std::numeric_limits<double>::quiet_NaN());
      return fault_at(line, std::string("'") + clipped(name) + "' has no value here");
    }
    if (scope_.variable(name))
      return fault_at(
          line, "indexing the variable '" + clipped(name) + "' is not evaluated" + kUnconverted);
    t_.take();  // '('
    if (name == "pi" && peek().is(TokenKind::kClose)) {
      t_.take();
      return number_value(std::numbers::pi);
    }
    const Function* f = function(name);
    if (!f)
      return fault_at(line, "a call of '" + clipped(name) + "' is not evaluated" + kUnconverted);
    LF_ASSIGN(Value v, expression(Context::kStatement));
    if (!peek().is(TokenKind::kClose))
      return c_.fault(name + " takes one argument; ')' expected, not '" + shown(peek().first()) +
                      "'");
    t_.take();
    const std::size_t n = v.scalar() ? 1 : v.cells.size();
    for (std::size_t k = 0; k < n; ++k) {
      double& a = v.scalar() ? v.x : v.cells[k];
      // The language gives a complex value outside the real domain; the program has none.
      if (a < f->low || a > f->high)
        return fault_at(line, name + " of " + shortest_text(a) + " is a complex value, not read");
      a = f->fn(a);
    }
    if (v.form != Value::Form::kConstant)
      v.form = Value::Form::kOther;
    return v;
  }

  struct Function {
    const char* name;
    double (*fn)(double);
    double low, high;  // the domain with a real result
  };
  static const Function* function(const std::string& name) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    static constexpr Function kFunctions[] = {
        {"sqrt", [](double a) { return std::sqrt(a); }, 0, inf},
        {"sin", [](double a) { return std::sin(a); }, -inf, inf},
        {"cos", [](double a) { return std::cos(a); }, -inf, inf},
        {"tan", [](double a) { return std::tan(a); }, -inf, inf},
        {"asin", [](double a) { return std::asin(a); }, -1, 1},
        {"acos", [](double a) { return std::acos(a); }, -1, 1},
        {"atan", [](double a) { return std::atan(a); }, -inf, inf},
        {"exp", [](double a) { return std::exp(a); }, -inf, inf},
        {"log", [](double a) { return std::log(a); }, 0, inf},
        {"abs", [](double a) { return std::abs(a); }, -inf, inf},
    };
    for (const Function& candidate : kFunctions) {
      if (name == candidate.name)
        return &candidate;
    }
    return nullptr;
  }

  // mpc.baseMVA, mpc.M(ROW, COL), mpc.M(:, COLS)
  Result<Value> field_of_result(int line) {
    const std::string& result = scope_.result_name();
    if (!peek().is(TokenKind::kField) || peek().blank_before)
      return fault_at(line, std::string("'") + clipped(result) +
                                "' itself is not a value; name one of its fields");
    const std::string field(peek().field());
    t_.take();
    const std::string target = clipped(result + "." + field);
    // Without an index only a scalar field is a value here: a whole matrix in an expression
    // would be a matrix operation of the language, not one element by element.
    const Token& after = peek();
    if (!after.is(TokenKind::kOpen) || after.blank_before) {
      // Any '.' right after the field, a continuation's included, names a field of it; a
      // transpose is the operand's.
      const bool transpose = after.is(TokenKind::kTranspose) && !after.blank_before;
      if (c_.between(t_.end(), t_.end() + 1) == "." && !transpose)
        return fault_at(line, "a field of " + target + " is not read" + kUnconverted);
      if (const std::optional<double> v = scope_.scalar_field(field))
        return number_value(*v);
      if (scope_.matrix_field(field))
        return fault_at(line, "the whole matrix " + target + " is not evaluated; index it as " +
                                  target + "(:, COLS)" + kUnconverted);
      return fault_at(line, target + " has no value here");
    }
    const Matrix* m = scope_.matrix_field(field);
    if (!m)
      return fault_at(line, target + " is not a matrix read before this line");
    t_.take();  // '('
    // The row is an expression ("mpc.bus(1, BASE_KV)", "mpc.bus(n, 10)"), or ":" for all of
    // them; the columns are one index or a bracketed list.
    const std::string other = "only " + target + "(ROW, COL) and " + target +
                              "(:, COLS) are evaluated, not other indexing" + kUnconverted;
    bool all_rows = false;
    std::size_t row = 0;
    if (peek().is(TokenKind::kColon)) {
      t_.take();
      all_rows = true;
    } else {
      LF_ASSIGN(const Value r, expression(Context::kStatement));
      LF_ASSIGN(const long long index, index_of(r, target, "row", m->row_count(), line));
      row = static_cast<std::size_t>(index);
    }
    LF_TRY(expect(TokenKind::kComma, other, line));
    if (peek().is(TokenKind::kColon))
      return fault_at(line, "a whole row of " + target + " is not evaluated" + kUnconverted);
    LF_ASSIGN(const std::vector<int> columns, column_list(target, *m, line));
    LF_TRY(expect(TokenKind::kClose, other, line));
    if (!all_rows)
      return element(*m, target, row, columns, line);
    return columns_of(*m, field, columns);
  }

  static Result<Value> element(const Matrix& m, const std::string& target, std::size_t row,
                               const std::vector<int>& columns, int line) {
    if (columns.size() != 1)
      return fault_at(line, "one element of " + target + " is read at a time, not a row");
    // The matrix holds the row, but past the ones kept: no value to give, and none to guess.
    if (row >= m.rows.size()) {
      return fault_at(line, "row " + std::to_string(row + 1) + " of " + target +
                                " is past the first " + std::to_string(kKeptRows) +
                                " rows that are kept; the case has " +
                                std::to_string(m.row_count()) + " rows, far beyond the program");
    }
    return number_value(m.rows[row].cells[static_cast<std::size_t>(columns[0])].value);
  }

  static Value columns_of(const Matrix& m, const std::string& field,
                          const std::vector<int>& columns) {
    Value v;
    v.rows = m.rows.size();
    v.cols = columns.size();
    v.cells.reserve(v.rows * v.cols);
    for (const Row& r : m.rows) {
      for (int col : columns)
        v.cells.push_back(r.cells[static_cast<std::size_t>(col)].value);
    }
    if (v.scalar())
      v.x = v.cells.front();
    v.form = Value::Form::kColumns;
    v.field = field;
    v.columns = columns;
    for (int col : columns)
      v.read.emplace_back(field, col);
    return v;
  }

  static Result<long long> index_of(const Value& v, const std::string& target, const char* what,
                                    std::size_t count, int line) {
    if (!v.scalar())
      return fault_at(line,
                      std::string("a ") + what + " index of " + target + " must be one number");
    if (!(v.x >= 1 && v.x <= static_cast<double>(count)) || v.x != std::floor(v.x)) {
      return fault_at(line, std::string(what) + " " + shortest_text(v.x) + " of " + target +
                                ": it has " + std::to_string(count) + " " + what + "s");
    }
    return static_cast<long long>(v.x) - 1;
  }

  // A negated matrix is no longer the matrix read, for the summary's account.
  static void negate(Value& v) {
    if (v.scalar())
      v.x = -v.x;
    for (double& a : v.cells)
      a = -a;
    if (v.form == Value::Form::kColumns || v.form == Value::Form::kScaled)
      v.form = Value::Form::kOther;
  }

  // One operation, element by element where one side is a matrix.
  Result<Value> combine(const Value& a, const Value& b, Op op) {
    const int line = c_.line();
    // Between two matrices the language's *, / and ^ are matrix products and divisions, not
    // element by element: a case using them means what this evaluator does not compute.
    if (!a.scalar() && !b.scalar()) {
      if (op == Op::kTimes || op == Op::kDivide || op == Op::kPower)
        return fault_at(line, std::string("'") + symbol(op) +
                                  "' between two matrices is not evaluated; use '." + symbol(op) +
                                  "'");
      if (a.rows != b.rows || a.cols != b.cols)
        return fault_at(line, "matrices of " + std::to_string(a.rows) + "x" +
                                  std::to_string(a.cols) + " and " + std::to_string(b.rows) + "x" +
                                  std::to_string(b.cols) + " values in one operation");
    }
    if (op == Op::kDivide && !b.scalar())
      return fault_at(line, "division by a matrix is not evaluated; use './'");
    if (op == Op::kPower && !(a.scalar() && b.scalar()))
      return fault_at(line, "'^' of a matrix is not evaluated; use '.^'");
    // A number against a matrix applies to every element, the number on its side.
    Value v;
    const Value& shape = a.scalar() ? b : a;
    v.rows = shape.rows;
    v.cols = shape.cols;
    const std::size_t n = v.scalar() ? 1 : v.rows * v.cols;
    if (!v.scalar())
      v.cells.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      LF_ASSIGN(const double r, apply(a.at(k), b.at(k), op, line));
      (v.scalar() ? v.x : v.cells[k]) = r;
    }
    add_read(v, a);
    add_read(v, b);
    // A matrix read as it is, then multiplied or divided by one number, is told as such.
    const bool times = op == Op::kTimes || op == Op::kElemTimes;
    const bool scale = times || op == Op::kDivide || op == Op::kElemDivide;
    if (a.form == Value::Form::kColumns && b.form == Value::Form::kConstant && scale) {
      v.form = Value::Form::kScaled;
      v.op = times ? Op::kTimes : Op::kDivide;
      v.factor = b.x;
      v.field = a.field;
      v.columns = a.columns;
    } else if (b.form == Value::Form::kColumns && a.form == Value::Form::kConstant && times) {
      v.form = Value::Form::kScaled;
      v.op = Op::kTimes;
      v.factor = a.x;
      v.field = b.field;
      v.columns = b.columns;
    } else if (a.form == Value::Form::kConstant && b.form == Value::Form::kConstant) {
      v.form = Value::Form::kConstant;
    } else {
      v.form = Value::Form::kOther;
    }
    return v;
  }

  // One binary64 operation, rounded once.
  static Result<double> apply(double x, double y, Op op, int line) {
    switch (op) {
    case Op::kPlus:
      return x + y;
    case Op::kMinus:
      return x - y;
    case Op::kTimes:
    case Op::kElemTimes:
      return x * y;
    case Op::kDivide:
    case Op::kElemDivide:
      return x / y;
    case Op::kPower:
    case Op::kElemPower:
      break;
    }
    // A negative number to a fractional power is complex in the language; the program has
    // no complex values to hold it.
    if (x < 0 && std::isfinite(y) && y != std::floor(y))
      return fault_at(
          line, "(" + shortest_text(x) + ")^" + shortest_text(y) + " is a complex value, not read");
    // The correctly rounded square, which the C library's pow does not promise.
    if (y == 2)
      return x * x;
    return std::pow(x, y);
  }
};

}  // namespace

Result<Value> evaluate(Cursor& cursor, const Scope& scope, Context context, std::size_t* end) {
  Evaluator e(cursor, scope);
  Result<Value> v = e.expression(context);
  if (v.ok() && end)
    *end = e.end();
  if (v.ok() && context == Context::kStatement)
    cursor.skip_blanks();
  return v;
}

Result<std::vector<int>> column_list(Cursor& cursor, const Scope& scope, const std::string& matrix,
                                     const Matrix& m, int line) {
  return Evaluator(cursor, scope).column_list(matrix, m, line);
}

}  // namespace lf::importer
