// The evaluator of the case's expressions (expression.h): a recursive descent that evaluates
// as it parses, one function per precedence level, no tree. Each expression is read once, so
// nothing would be gained by keeping one.

#include "import/expression.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "import/shortest_text.h"

namespace lf::importer {

namespace {

// The value of a number's text, already checked against the number syntax; "1d0" is 1e0.
double literal_value(std::string_view text) {
  std::string spelled(text);
  for (char& c : spelled) {
    if (c == 'd' || c == 'D')
      c = 'e';
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(spelled.data(), spelled.data() + spelled.size(), value);
  if (ec == std::errc::result_out_of_range || end != spelled.data() + spelled.size()) {
    // Overflow gives an infinity and underflow zero, as the case's own program reads them.
    value = std::strtod(spelled.c_str(), nullptr);
  }
  return value;
}

// Parentheses, calls and indices nested deeper than this are refused: the evaluator recurses
// once per level, and a hostile file of a million '(' must not exhaust the stack.
constexpr int kMaxNesting = 100;

// A number, constant in the summary's sense: it reads no matrix.
Value number(double x) {
  Value v;
  v.x = x;
  return v;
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
  Evaluator(Cursor& cursor, const Scope& scope) : c_(cursor), scope_(scope) {}

  Value expression(Context context) {
    if (depth_++ > kMaxNesting) {
      c_.fail("parentheses, calls and indices nested deeper than " + std::to_string(kMaxNesting) +
              " levels are not read");
    }
    const Context outer = context_;
    context_ = context;
    Value v = additive();
    context_ = outer;
    --depth_;
    return v;
  }

  /// Where the expression just read ends, blanks after it aside.
  std::size_t end() const { return gap_from_; }

  std::vector<int> column_list(const std::string& target, const Matrix& m, int line) {
    std::vector<int> columns;
    auto column = [&](Context context) {
      const Value col = expression(context);
      const long long k = index_of(col, target, "column", m.columns, line);
      if (static_cast<std::size_t>(k) >= m.kept_columns()) {
        fail_at(line, "column " + std::to_string(k + 1) + " of " + target + " is past the " +
                          std::to_string(m.kept_columns()) +
                          " that the case format names, which are the ones read");
      }
      // A list longer than the columns must name one twice; one of millions would cost that
      // many values in every row, and is refused.
      if (columns.size() == m.kept_columns())
        fail_at(line, "the column list of " + target + " is longer than the " +
                          std::to_string(m.kept_columns()) + " columns it has");
      columns.push_back(static_cast<int>(k));
    };
    if (c_.peek() != '[') {
      column(Context::kStatement);
      return columns;
    }
    c_.bracketed_list(line, "the column list of " + target, [&] { column(Context::kMatrixCell); });
    gap_at_ = std::string::npos;
    if (columns.empty())
      fail_at(line, "an empty column list of " + target + " is not evaluated");
    return columns;
  }

 private:
  Cursor& c_;
  const Scope& scope_;
  Context context_ = Context::kStatement;
  int depth_ = 0;                           // expressions open around the one being read
  std::size_t gap_at_ = std::string::npos;  // where the blanks last skipped ended
  bool gap_ = false;                        // whether blanks came before gap_at_
  std::size_t gap_from_ = 0;                // where they began: the end of the last token

  bool in_matrix() const { return context_ == Context::kMatrixCell; }

  // Skips blanks and says whether any stand before the cursor (asked again at the same place,
  // the same answer).
  bool space() {
    if (c_.at() != gap_at_) {
      gap_from_ = c_.at();
      gap_ = c_.skip_blanks();
      gap_at_ = c_.at();
    }
    return gap_;
  }

  // In a matrix, "a -b" starts a new cell and "a - b" subtracts.
  bool ends_cell_before_sign() {
    if (!in_matrix() || !space())
      return false;
    const char after = c_.peek(1);
    return after != ' ' && after != '\t';
  }

  // The loosest level: binary + and -, left to right.
  Value additive() {
    Value v = term();
    while (true) {
      space();
      const char op = c_.peek();
      if ((op != '+' && op != '-') || ends_cell_before_sign())
        return v;
      c_.take();
      space();
      Value rhs = term();
      v = combine(v, rhs, op);
    }
  }

  // * / .* ./, left to right; "//" is a fault rather than two divisions.
  Value term() {
    Value v = unary();
    while (true) {
      space();
      char op = c_.peek();
      std::size_t width = 1;
      if (op == '.' && (c_.peek(1) == '*' || c_.peek(1) == '/')) {
        op = c_.peek(1) == '*' ? 'm' : 'd';  // elementwise
        width = 2;
      } else if (op != '*' && op != '/') {
        return v;
      } else if (c_.peek(1) == op) {
        c_.fail(std::string("operator '") + op + op + "' is not evaluated");
      }
      for (std::size_t k = 0; k < width; ++k)
        c_.take();
      space();
      Value rhs = unary();
      v = combine(v, rhs, op);
    }
  }

  // A sign binds looser than ^ (-2^2 is -(2^2)) and tighter than * and /; negation is exact,
  // so -a*b and -(a*b) are the same double either way. A run of signs is read in a loop, not
  // by recursion, so that its length is no bound.
  Value unary() {
    bool negative = false;
    while (c_.peek() == '+' || c_.peek() == '-') {
      negative = negative != (c_.peek() == '-');
      c_.take();
      space();
    }
    Value v = power();
    return negative ? negated(std::move(v)) : v;
  }

  // Powers bind tighter than a sign before them and take a sign after them: -2^2 is -4,
  // 2^-1 is 0.5, and 2^-1^2 is (2^-1)^2 as the language reads it.
  Value power() {
    Value v = primary();
    while (true) {
      space();
      const bool dot = c_.peek() == '.' && c_.peek(1) == '^';
      if (c_.peek() != '^' && !dot)
        return v;
      c_.take();
      if (dot)
        c_.take();
      space();
      bool negative = false;
      while (c_.peek() == '+' || c_.peek() == '-') {
        negative = negative != (c_.peek() == '-');
        c_.take();
        space();
      }
      Value e = primary();
      if (negative)
        e = negated(std::move(e));
      v = combine(v, e, dot ? 'p' : '^');
    }
  }

  // A number, a parenthesized expression, or a name (variable, constant, function, field).
  Value primary() {
    const char c = c_.peek();
    if (is_digit(c) || (c == '.' && is_digit(c_.peek(1))))
      return literal();
    if (c == '(') {
      c_.take();
      space();
      Value v = expression(Context::kStatement);
      space();
      if (c_.peek() != ')')
        c_.fail(c_.eof() || c_.peek() == '\n' ? std::string("')' is missing")
                                              : "')' expected, not '" + shown(c_.peek()) + "'");
      c_.take();
      gap_at_ = std::string::npos;
      if (c_.peek() == '\'')
        c_.fail("a transpose (') is not evaluated");
      return v;
    }
    if (is_letter(c))
      return named();
    if (c_.eof())
      c_.fail("an expression is missing at the end of the file");
    if (c == '\n')
      c_.fail("a value is missing at the end of the line");
    if (c == ';' || c == ',' || c == ']' || c == ')')
      c_.fail("a value is missing before '" + shown(c) + "'");
    c_.fail("unexpected '" + shown(c) + "' in an expression");
  }

  // digits [. digits] [exponent], or . digits [exponent].
  Value literal() {
    const std::size_t start = c_.at();
    while (is_digit(c_.peek()))
      c_.take();
    // "2./x" and "2.^x" are 2 then an elementwise operator, as the language reads them.
    if (c_.peek() == '.' && !c_.at_continuation() && c_.peek(1) != '*' && c_.peek(1) != '/' &&
        c_.peek(1) != '^') {
      c_.take();
      while (is_digit(c_.peek()))
        c_.take();
    }
    const char e = c_.peek();
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
      c_.take();
      if (c_.peek() == '+' || c_.peek() == '-')
        c_.take();
      if (!is_digit(c_.peek()))
        c_.fail("malformed exponent in '" + clipped(c_.since(start)) + "'");
      while (is_digit(c_.peek()))
        c_.take();
    }
    const std::string_view text = c_.since(start);
    const char next = c_.peek();
    if (is_name_char(next) || (next == '.' && is_digit(c_.peek(1))) || next == '\'' ||
        next == '(') {
      std::string written(text);
      written.append(shown(next));
      const bool imaginary = (next == 'i' || next == 'j') && !is_name_char(c_.peek(1));
      c_.fail(std::string("'") + clipped(written) +
              (imaginary ? "': complex numbers are not read" : "' is not a number"));
    }
    return number(literal_value(text));
  }

  // A variable wins over a function or constant of the same name, as in the language.
  Value named() {
    const int line = c_.line();
    const std::string name = c_.name();
    if (name == scope_.result_name())
      return field_of_result(line);
    // A blank before '(' in a matrix starts a new cell: "[a (1)]" is two cells.
    const bool call = c_.peek() == '(' || (!in_matrix() && space() && c_.peek() == '(');
    if (c_.peek() == '.' && is_letter(c_.peek(1)))
      c_.fail("a field of the variable '" + clipped(name) + "' is not read" + kUnconverted);
    if (!call) {
      if (const std::optional<double> v = scope_.variable(name))
        return number(*v);
      if (name == "pi")
        return number(std::numbers::pi);
      if (name == "Inf" || name == "inf")
        return number(std::numeric_limits<double>::infinity());
      if (name == "NaN" || name == "nan")
        return number(std::numeric_limits<double>::quiet_NaN());
      fail_at(line, std::string("'") + clipped(name) + "' has no value here");
    }
    if (scope_.variable(name))
      fail_at(line,
              "indexing the variable '" + clipped(name) + "' is not evaluated" + kUnconverted);
    c_.take();  // '('
    space();
    if (name == "pi" && c_.peek() == ')') {
      c_.take();
      gap_at_ = std::string::npos;
      return number(std::numbers::pi);
    }
    using Fn = double (*)(double);
    struct Function {
      const char* name;
      Fn fn;
      double low, high;  // the domain with a real result
    };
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
    const Function* f = nullptr;
    for (const Function& candidate : kFunctions) {
      if (name == candidate.name)
        f = &candidate;
    }
    if (!f)
      fail_at(line, "a call of '" + clipped(name) + "' is not evaluated" + kUnconverted);
    Value v = expression(Context::kStatement);
    space();
    if (c_.peek() != ')')
      c_.fail(name + " takes one argument; ')' expected, not '" + shown(c_.peek()) + "'");
    c_.take();
    gap_at_ = std::string::npos;
    const std::size_t n = v.scalar() ? 1 : v.cells.size();
    for (std::size_t k = 0; k < n; ++k) {
      double& a = v.scalar() ? v.x : v.cells[k];
      // The language gives a complex value outside the real domain; the program has none.
      if (a < f->low || a > f->high)
        fail_at(line, name + " of " + shortest_text(a) + " is a complex value, not read");
      a = f->fn(a);
    }
    if (v.form != Value::Form::kConstant)
      v.form = Value::Form::kOther;
    return v;
  }

  // mpc.baseMVA, mpc.M(ROW, COL), mpc.M(:, COLS)
  Value field_of_result(int line) {
    const std::string& result = scope_.result_name();
    if (c_.peek() != '.' || !is_letter(c_.peek(1)))
      fail_at(line, std::string("'") + clipped(result) +
                        "' itself is not a value; name one of its fields");
    c_.take();
    const std::string field = c_.name();
    const std::string target = clipped(result + "." + field);
    // Without an index only a scalar field is a value here: a whole matrix in an expression
    // would be a matrix operation of the language, not one element by element.
    if (c_.peek() != '(') {
      if (c_.peek() == '.')
        fail_at(line, "a field of " + target + " is not read" + kUnconverted);
      if (const std::optional<double> v = scope_.scalar_field(field))
        return number(*v);
      if (scope_.matrix_field(field))
        fail_at(line, "the whole matrix " + target + " is not evaluated; index it as " + target +
                          "(:, COLS)" + kUnconverted);
      fail_at(line, target + " has no value here");
    }
    const Matrix* m = scope_.matrix_field(field);
    if (!m)
      fail_at(line, target + " is not a matrix read before this line");
    c_.take();  // '('
    space();
    // The row is an expression ("mpc.bus(1, BASE_KV)", "mpc.bus(n, 10)"), or ":" for all of
    // them; the columns are one index or a bracketed list.
    Value v;
    bool all_rows = false;
    std::size_t row = 0;
    if (c_.peek() == ':') {
      c_.take();
      all_rows = true;
    } else {
      const Value r = expression(Context::kStatement);
      row = static_cast<std::size_t>(index_of(r, target, "row", m->row_count(), line));
    }
    space();
    if (c_.peek() != ',')
      fail_at(line, "only " + target + "(ROW, COL) and " + target +
                        "(:, COLS) are evaluated, not other indexing" + kUnconverted);
    c_.take();
    space();
    if (c_.peek() == ':')
      fail_at(line, "a whole row of " + target + " is not evaluated" + kUnconverted);
    const std::vector<int> columns = column_list(target, *m, line);
    space();
    if (c_.peek() != ')')
      fail_at(line, "only " + target + "(ROW, COL) and " + target +
                        "(:, COLS) are evaluated, not other indexing" + kUnconverted);
    c_.take();
    gap_at_ = std::string::npos;
    if (!all_rows) {
      if (columns.size() != 1)
        fail_at(line, "one element of " + target + " is read at a time, not a row");
      // The matrix holds the row, but past the ones kept: no value to give, and none to guess.
      if (row >= m->rows.size()) {
        fail_at(line, "row " + std::to_string(row + 1) + " of " + target + " is past the first " +
                          std::to_string(kKeptRows) + " rows that are kept; the case has " +
                          std::to_string(m->row_count()) + " rows, far beyond the program");
      }
      return number(m->rows[row].cells[static_cast<std::size_t>(columns[0])].value);
    }
    v.rows = m->rows.size();
    v.cols = columns.size();
    v.cells.reserve(v.rows * v.cols);
    for (const Row& r : m->rows) {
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

  static long long index_of(const Value& v, const std::string& target, const char* what,
                            std::size_t count, int line) {
    if (!v.scalar())
      fail_at(line, std::string("a ") + what + " index of " + target + " must be one number");
    if (!(v.x >= 1 && v.x <= static_cast<double>(count)) || v.x != std::floor(v.x)) {
      fail_at(line, std::string(what) + " " + shortest_text(v.x) + " of " + target + ": it has " +
                        std::to_string(count) + " " + what + "s");
    }
    return static_cast<long long>(v.x) - 1;
  }

  // A negated matrix is no longer the matrix read, for the summary's account.
  static Value negated(Value v) {
    if (v.scalar())
      v.x = -v.x;
    for (double& a : v.cells)
      a = -a;
    if (v.form == Value::Form::kColumns || v.form == Value::Form::kScaled)
      v.form = Value::Form::kOther;
    return v;
  }

  // One operation, element by element where one side is a matrix. op: + - * / ^, and the
  // elementwise m (.*) d (./) p (.^).
  Value combine(const Value& a, const Value& b, char op) {
    const int line = c_.line();
    // Between two matrices the language's *, / and ^ are matrix products and divisions, not
    // element by element: a case using them means what this evaluator does not compute.
    if (!a.scalar() && !b.scalar()) {
      if (op == '*' || op == '/' || op == '^')
        fail_at(line, std::string("'") + op + "' between two matrices is not evaluated; use '." +
                          op + "'");
      if (a.rows != b.rows || a.cols != b.cols)
        fail_at(line, "matrices of " + std::to_string(a.rows) + "x" + std::to_string(a.cols) +
                          " and " + std::to_string(b.rows) + "x" + std::to_string(b.cols) +
                          " values in one operation");
    }
    if (op == '/' && !b.scalar())
      fail_at(line, "division by a matrix is not evaluated; use './'");
    if (op == '^' && !(a.scalar() && b.scalar()))
      fail_at(line, "'^' of a matrix is not evaluated; use '.^'");
    // A number against a matrix applies to every element, the number on its side.
    Value v;
    const Value& shape = a.scalar() ? b : a;
    v.rows = shape.rows;
    v.cols = shape.cols;
    const std::size_t n = v.scalar() ? 1 : v.rows * v.cols;
    if (!v.scalar())
      v.cells.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const double r = apply(a.at(k), b.at(k), op, line);
      (v.scalar() ? v.x : v.cells[k]) = r;
    }
    add_read(v, a);
    add_read(v, b);
    // A matrix read as it is, then multiplied or divided by one number, is told as such.
    const bool scale = op == '*' || op == '/' || op == 'm' || op == 'd';
    if (a.form == Value::Form::kColumns && b.form == Value::Form::kConstant && scale) {
      v.form = Value::Form::kScaled;
      v.op = op == 'm' ? '*' : op == 'd' ? '/' : op;
      v.factor = b.x;
      v.field = a.field;
      v.columns = a.columns;
    } else if (b.form == Value::Form::kColumns && a.form == Value::Form::kConstant &&
               (op == '*' || op == 'm')) {
      v.form = Value::Form::kScaled;
      v.op = '*';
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
  static double apply(double x, double y, char op, int line) {
    switch (op) {
    case '+':
      return x + y;
    case '-':
      return x - y;
    case '*':
    case 'm':
      return x * y;
    case '/':
    case 'd':
      return x / y;
    default:
      break;
    }
    // A negative number to a fractional power is complex in the language; the program has
    // no complex values to hold it.
    if (x < 0 && std::isfinite(y) && y != std::floor(y))
      fail_at(line,
              "(" + shortest_text(x) + ")^" + shortest_text(y) + " is a complex value, not read");
    // The correctly rounded square, which the C library's pow does not promise.
    if (y == 2)
      return x * x;
    return std::pow(x, y);
  }
};

}  // namespace

Value evaluate(Cursor& cursor, const Scope& scope, Context context, std::size_t* end) {
  Evaluator e(cursor, scope);
  Value v = e.expression(context);
  if (end)
    *end = e.end();
  if (context == Context::kStatement)
    cursor.skip_blanks();
  return v;
}

std::vector<int> column_list(Cursor& cursor, const Scope& scope, const std::string& matrix,
                             const Matrix& m, int line) {
  return Evaluator(cursor, scope).column_list(matrix, m, line);
}

}  // namespace lf::importer
