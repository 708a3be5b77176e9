#include "import/case_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace lf::importer {

namespace {

struct Fault {
  ReadError error;
};

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_name_char(char c) {
  return is_letter(c) || is_digit(c) || c == '_';
}

// A character for a message: printable as itself, anything else as \xNN.
std::string shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f)
    return std::string(1, c);
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", u);
  return hex;
}

// The value of a number's text; the text has already been checked against the number syntax.
double number_value(std::string_view text) {
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text == "Inf" || text == "inf")
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (text == "NaN" || text == "nan")
    return std::numeric_limits<double>::quiet_NaN();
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
  return negative ? -value : value;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  CaseData parse() {
    bool first = true;
    while (true) {
      skip_between_statements();
      if (eof())
        break;
      const int line = line_;
      const std::string word = name();
      if (word.empty())
        fail("unexpected '" + shown(peek()) + "' where a statement should begin");
      if (word == "function") {
        if (!first)
          fail("a second function header");
        function_header();
        first = false;
        continue;
      }
      first = false;
      if (word == "end" || word == "return") {
        end_of_statement(word);
        continue;
      }
      if (word != var_)
        fail("only assignments to fields of '" + var_ + "' are read, not to '" + word + "'");
      std::string field;
      do {
        skip_blanks();
        if (peek() != '.')
          fail("'" + var_ + "' without a field name");
        take();
        skip_blanks();
        const std::string part = name();
        if (part.empty())
          fail("a field name must follow '" + var_ + ".'");
        field += (field.empty() ? "" : ".") + part;
        skip_blanks();
      } while (peek() == '.');
      const std::string target = var_ + "." + field;
      if (peek() == '(' || peek() == '{')
        fail("indexed assignment to " + target + " is not read");
      if (peek() != '=' || peek(1) == '=')
        fail("'=' must follow " + target);
      take();
      skip_blanks();
      assign(field, target, line);
      end_of_statement(target);
    }
    return finish();
  }

 private:
  // What an assignment gave: a number, a numeric matrix, a string or something else dropped.
  enum class Kind { kNumber, kMatrix, kString, kOther };
  struct Value {
    Kind kind = Kind::kOther;
    Number number;
    Matrix matrix;
    std::string string;
  };

  std::string_view s_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::string var_ = "mpc";
  bool has_version_ = false;
  CaseData data_;
  bool has_base_ = false, has_bus_ = false, has_gen_ = false, has_branch_ = false;

  bool eof() const { return at_ >= s_.size(); }
  char peek(std::size_t k = 0) const { return at_ + k < s_.size() ? s_[at_ + k] : '\0'; }
  void take() {
    if (s_[at_] == '\n')
      ++line_;
    ++at_;
  }
  bool at_continuation() const { return s_.substr(at_, 3) == "..."; }

  [[noreturn]] void fail(const std::string& message) const { fail_at(line_, message); }
  [[noreturn]] static void fail_at(int line, const std::string& message) {
    throw Fault{ReadError{line, message}};
  }

  // "..." makes the rest of the line a comment and joins the next line to this one.
  void take_continuation() {
    while (!eof() && peek() != '\n')
      take();
    if (!eof())
      take();
  }
  void skip_comment() {
    if (peek(1) == '{' && line_holds_only(at_, "%{")) {
      skip_block_comment();
      return;
    }
    while (!eof() && peek() != '\n')
      take();
  }
  // Whether the line around `at`, blanks aside, is `mark`.
  bool line_holds_only(std::size_t at, std::string_view mark) const {
    const std::size_t begin = at == 0 ? 0 : s_.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    std::size_t end = std::min(s_.find('\n', at), s_.size());
    std::size_t from = begin;
    while (from < end && (s_[from] == ' ' || s_[from] == '\t'))
      ++from;
    while (end > from && (s_[end - 1] == ' ' || s_[end - 1] == '\t' || s_[end - 1] == '\r'))
      --end;
    return s_.substr(from, end - from) == mark;
  }
  // "%{" alone on its line opens a comment block that a line holding only "%}" closes; blocks
  // nest. The line end after "%}" is left to the caller.
  void skip_block_comment() {
    const int open_line = line_;
    int depth = 0;
    while (true) {
      if (line_holds_only(at_, "%{"))
        ++depth;
      else if (line_holds_only(at_, "%}"))
        --depth;
      while (!eof() && peek() != '\n')
        take();
      if (depth == 0)
        return;
      if (eof())
        fail_at(open_line, "'%{' is never closed");
      take();
    }
  }
  // Blanks inside a statement, continuations included.
  void skip_blanks() {
    while (!eof()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r') {
        take();
      } else if (at_continuation()) {
        take_continuation();
      } else {
        break;
      }
    }
  }
  void skip_between_statements() {
    while (!eof()) {
      skip_blanks();
      const char c = peek();
      if (c == '%') {
        skip_comment();
      } else if (c == '\n' || c == ';' || c == ',') {
        take();
      } else {
        break;
      }
    }
  }

  std::string name() {
    std::string word;
    if (eof() || !is_letter(peek()))
      return word;
    while (!eof() && is_name_char(peek())) {
      word += peek();
      take();
    }
    return word;
  }

  // function mpc = case9   (arguments in parentheses, if any, are passed over)
  void function_header() {
    skip_blanks();
    const std::string out = name();
    skip_blanks();
    if (out.empty() || peek() != '=')
      fail("the function header must name its result: function mpc = NAME");
    take();
    skip_blanks();
    if (name().empty())
      fail("the function header must give the function a name");
    skip_blanks();
    if (peek() == '(') {
      while (!eof() && peek() != ')' && peek() != '\n')
        take();
      if (peek() != ')')
        fail("unclosed argument list in the function header");
      take();
    }
    var_ = out;
    end_of_statement("the function header");
  }

  void end_of_statement(const std::string& what) {
    skip_blanks();
    if (eof() || peek() == '\n' || peek() == '%')
      return;
    if (peek() == ';' || peek() == ',') {
      take();
      return;
    }
    fail("unexpected '" + shown(peek()) + "' after " + what);
  }

  bool starts_number() const {
    const char c = peek();
    if (c == '+' || c == '-') {
      const char d = peek(1);
      return is_digit(d) || d == '.' || d == 'I' || d == 'i' || d == 'N' || d == 'n';
    }
    return is_digit(c) || (c == '.' && !at_continuation()) || c == 'I' || c == 'i' || c == 'N' ||
           c == 'n';
  }

  // [sign] digits [. digits] [exponent], or [sign] Inf / NaN. A number must be followed by a
  // separator: "1-2", "3i" or "2x" are expressions this reader does not evaluate.
  Number number() {
    const std::size_t start = at_;
    if (peek() == '+' || peek() == '-')
      take();
    const std::string_view rest = s_.substr(at_, 3);
    if (rest == "Inf" || rest == "inf" || rest == "NaN" || rest == "nan") {
      at_ += 3;
    } else {
      bool digits = false;
      while (is_digit(peek())) {
        take();
        digits = true;
      }
      if (peek() == '.' && !at_continuation()) {
        take();
        while (is_digit(peek())) {
          take();
          digits = true;
        }
      }
      if (!digits)
        fail("malformed number '" + std::string(s_.substr(start, at_ - start + 1)) + "'");
      const char e = peek();
      if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        take();
        if (peek() == '+' || peek() == '-')
          take();
        if (!is_digit(peek()))
          fail("malformed exponent in '" + std::string(s_.substr(start, at_ - start)) + "'");
        while (is_digit(peek()))
          take();
      }
    }
    const char next = peek();
    if (!eof() &&
        (is_name_char(next) || (next == '.' && !at_continuation()) || next == '+' || next == '-' ||
         next == '*' || next == '/' || next == '^' || next == '\'' || next == '(')) {
      std::string written(s_.substr(start, at_ - start));
      written.append(shown(next));
      fail("'" + written + "': only plain numbers are read, not expressions");
    }
    const std::string text(s_.substr(start, at_ - start));
    return Number{number_value(text), text};
  }

  void string_literal() {
    const char quote = peek();
    const int line = line_;
    take();
    while (true) {
      if (eof() || peek() == '\n')
        fail_at(line, "unclosed string");
      if (peek() == quote) {
        take();
        if (peek() != quote)
          return;
      }
      take();
    }
  }
  std::string string_value() {
    const std::size_t start = at_ + 1;
    string_literal();
    return std::string(s_.substr(start, at_ - 1 - start));
  }

  // Rows end at ; or a line end; values are separated by blanks, tabs or a comma.
  Matrix matrix(int assign_line, bool& numeric) {
    const int open_line = line_;
    take();  // '['
    Matrix m;
    m.line = assign_line;
    Row row;
    bool need_value = false;  // a comma was the last separator
    auto end_row = [&] {
      if (need_value)
        fail("a value must follow the comma");
      if (row.cells.empty())
        return;
      if (!m.rows.empty() && m.rows.front().cells.size() != row.cells.size()) {
        fail_at(row.line, "this row has " + std::to_string(row.cells.size()) +
                              " values, the rows before it " +
                              std::to_string(m.rows.front().cells.size()));
      }
      m.rows.push_back(std::move(row));
      row = Row{};
    };
    while (true) {
      if (eof())
        fail_at(open_line, "'[' is never closed");
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r') {
        take();
      } else if (at_continuation()) {
        take_continuation();
      } else if (c == '%') {
        skip_comment();
      } else if (c == '\n' || c == ';') {
        end_row();
        take();
      } else if (c == ',') {
        if (row.cells.empty() || need_value)
          fail("a comma without a value before it");
        need_value = true;
        take();
      } else if (c == ']') {
        end_row();
        take();
        return m;
      } else if (c == '\'' || c == '"') {
        const int line = line_;
        string_literal();
        numeric = false;
        if (row.cells.empty())
          row.line = line;
        row.cells.push_back(Number{std::numeric_limits<double>::quiet_NaN(), ""});
        need_value = false;
      } else if (starts_number()) {
        const int line = line_;
        Number n = number();
        if (row.cells.empty())
          row.line = line;
        row.cells.push_back(std::move(n));
        need_value = false;
      } else if (c == '+' || c == '-') {
        fail(std::string("'") + c +
             "' between values: only plain numbers are read, not expressions");
      } else {
        fail("unexpected '" + shown(c) + "' in a matrix");
      }
    }
  }

  // A cell array, e.g. bus names: read for its brackets and strings, then dropped.
  void skip_cell() {
    const int open_line = line_;
    int depth = 0;
    while (true) {
      if (eof())
        fail_at(open_line, "'{' is never closed");
      const char c = peek();
      if (c == '\'' || c == '"') {
        string_literal();
        continue;
      }
      if (at_continuation()) {
        take_continuation();
        continue;
      }
      if (c == '%') {
        skip_comment();
        continue;
      }
      if (c == '{' || c == '[' || c == '(')
        ++depth;
      if (c == '}' || c == ']' || c == ')')
        --depth;
      take();
      if (depth == 0)
        return;
    }
  }

  Value value(int line) {
    Value v;
    if (eof())
      fail("a value must follow '='");
    const char c = peek();
    if (c == '[') {
      bool numeric = true;
      v.matrix = matrix(line, numeric);
      v.kind = numeric ? Kind::kMatrix : Kind::kOther;
    } else if (c == '{') {
      skip_cell();
    } else if (c == '\'' || c == '"') {
      v.string = string_value();
      v.kind = Kind::kString;
    } else if (starts_number()) {
      v.number = number();
      v.kind = Kind::kNumber;
    } else {
      fail("only numbers, matrices, strings and cell arrays are read as values");
    }
    return v;
  }

  void assign(const std::string& field, const std::string& target, int line) {
    const Value v = value(line);
    auto once = [&](bool& seen) {
      if (seen)
        fail_at(line, target + " is assigned a second time");
      seen = true;
    };
    if (field == "version") {
      once(has_version_);
      const bool two = (v.kind == Kind::kString && v.string == "2") ||
                       (v.kind == Kind::kNumber && v.number.value == 2);
      if (!two)
        fail_at(line, "only version 2 case files are read");
    } else if (field == "baseMVA") {
      once(has_base_);
      if (v.kind == Kind::kNumber) {
        data_.base_mva = v.number;
      } else if (v.kind == Kind::kMatrix && v.matrix.rows.size() == 1 &&
                 v.matrix.rows[0].cells.size() == 1) {
        data_.base_mva = v.matrix.rows[0].cells[0];
      } else {
        fail_at(line, target + " must be a single number");
      }
      data_.base_mva_line = line;
    } else if (field == "bus") {
      once(has_bus_);
      data_.bus = table(v, target, line, kBusColumns);
    } else if (field == "gen") {
      once(has_gen_);
      data_.gen = table(v, target, line, kGenColumns);
    } else if (field == "branch") {
      once(has_branch_);
      data_.branch = table(v, target, line, kBranchColumns);
    }
  }

  static Matrix table(const Value& v, const std::string& target, int line, std::size_t columns) {
    if (v.kind != Kind::kMatrix)
      fail_at(line, target + " must be a matrix of numbers");
    if (!v.matrix.rows.empty() && v.matrix.rows.front().cells.size() < columns) {
      fail_at(line, target + " has " + std::to_string(v.matrix.rows.front().cells.size()) +
                        " columns; the first " + std::to_string(columns) + " are needed");
    }
    return v.matrix;
  }

  CaseData finish() {
    if (!has_version_)
      fail_at(0, "no " + var_ + ".version: only version 2 case files are read");
    if (!has_base_)
      fail_at(0, "no " + var_ + ".baseMVA");
    if (!has_bus_)
      fail_at(0, "no " + var_ + ".bus matrix");
    if (!has_gen_)
      fail_at(0, "no " + var_ + ".gen matrix");
    if (!has_branch_)
      fail_at(0, "no " + var_ + ".branch matrix");
    return std::move(data_);
  }
};

}  // namespace

ReadResult read_case(std::string_view text) {
  ReadResult result;
  try {
    result.data = Parser(text).parse();
  } catch (const Fault& fault) {
    result.error = fault.error;
  }
  return result;
}

}  // namespace lf::importer
