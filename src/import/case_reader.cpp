// The statement reader of a case file (case_reader.h): one statement at a time, each either
// understood whole (and its values kept or evaluated) or a fault that ends the read with its
// line. The expressions inside statements are the evaluator's (expression.h).

#include "import/case_reader.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "import/cursor.h"
#include "import/expression.h"
#include "import/name_set.h"
#include "import/shortest_text.h"
#include "import/token.h"

namespace lf::importer {

namespace {

// The columns of each matrix, one table each: the heading the case format gives a column above
// its matrix ("Pd"), the name its column-name function binds ("PD") and its index from 1, in
// the order the function gives its outputs. idx_bus also gives the bus types, which head no
// column; mpc.dcline has headings and no function.
struct Column {
  const char* heading;  // nullptr: a value that is no column
  const char* name;     // nullptr: no function names it
  int index;
};
// clang-format off
constexpr Column kBusTable[] = {
    {nullptr, "PQ", 1},           {nullptr, "PV", 2},          {nullptr, "REF", 3},
    {nullptr, "NONE", 4},         {"bus_i", "BUS_I", 1},       {"type", "BUS_TYPE", 2},
    {"Pd", "PD", 3},              {"Qd", "QD", 4},             {"Gs", "GS", 5},
    {"Bs", "BS", 6},              {"area", "BUS_AREA", 7},     {"Vm", "VM", 8},
    {"Va", "VA", 9},              {"baseKV", "BASE_KV", 10},   {"zone", "ZONE", 11},
    {"Vmax", "VMAX", 12},         {"Vmin", "VMIN", 13},        {"lam_P", "LAM_P", 14},
    {"lam_Q", "LAM_Q", 15},       {"mu_Vmax", "MU_VMAX", 16},  {"mu_Vmin", "MU_VMIN", 17},
};
constexpr Column kBranchTable[] = {
    {"fbus", "F_BUS", 1},         {"tbus", "T_BUS", 2},        {"r", "BR_R", 3},
    {"x", "BR_X", 4},             {"b", "BR_B", 5},            {"rateA", "RATE_A", 6},
    {"rateB", "RATE_B", 7},       {"rateC", "RATE_C", 8},      {"ratio", "TAP", 9},
    {"angle", "SHIFT", 10},       {"status", "BR_STATUS", 11}, {"Pf", "PF", 14},
    {"Qf", "QF", 15},             {"Pt", "PT", 16},            {"Qt", "QT", 17},
    {"mu_Sf", "MU_SF", 18},       {"mu_St", "MU_ST", 19},      {"angmin", "ANGMIN", 12},
    {"angmax", "ANGMAX", 13},     {"mu_angmin", "MU_ANGMIN", 20},
    {"mu_angmax", "MU_ANGMAX", 21},
};
constexpr Column kGenTable[] = {
    {"bus", "GEN_BUS", 1},        {"Pg", "PG", 2},             {"Qg", "QG", 3},
    {"Qmax", "QMAX", 4},          {"Qmin", "QMIN", 5},         {"Vg", "VG", 6},
    {"mBase", "MBASE", 7},        {"status", "GEN_STATUS", 8}, {"Pmax", "PMAX", 9},
    {"Pmin", "PMIN", 10},         {"mu_Pmax", "MU_PMAX", 22},  {"mu_Pmin", "MU_PMIN", 23},
    {"mu_Qmax", "MU_QMAX", 24},   {"mu_Qmin", "MU_QMIN", 25},  {"Pc1", "PC1", 11},
    {"Pc2", "PC2", 12},           {"Qc1min", "QC1MIN", 13},    {"Qc1max", "QC1MAX", 14},
    {"Qc2min", "QC2MIN", 15},     {"Qc2max", "QC2MAX", 16},    {"ramp_agc", "RAMP_AGC", 17},
    {"ramp_10", "RAMP_10", 18},   {"ramp_30", "RAMP_30", 19},  {"ramp_q", "RAMP_Q", 20},
    {"apf", "APF", 21},
};
constexpr Column kDclineTable[] = {
    {"fbus", nullptr, 1},   {"tbus", nullptr, 2},   {"status", nullptr, 3}, {"Pf", nullptr, 4},
    {"Pt", nullptr, 5},     {"Qf", nullptr, 6},     {"Qt", nullptr, 7},     {"Vf", nullptr, 8},
    {"Vt", nullptr, 9},     {"Pmin", nullptr, 10},  {"Pmax", nullptr, 11},  {"QminF", nullptr, 12},
    {"QmaxF", nullptr, 13}, {"QminT", nullptr, 14}, {"QmaxT", nullptr, 15}, {"loss0", nullptr, 16},
    {"loss1", nullptr, 17},
};
// clang-format on

struct MatrixColumns {
  const char* field;
  const char* function;  // the column-name function, or nullptr
  const Column* begin;
  const Column* end;
  std::size_t headings;  // the columns the case format names: those are kept
};

constexpr std::size_t headings(const Column* begin, const Column* end) {
  std::size_t n = 0;
  for (const Column* c = begin; c != end; ++c)
    n += c->heading != nullptr;
  return n;
}

constexpr MatrixColumns kMatrices[] = {
    {"bus", "idx_bus", std::begin(kBusTable), std::end(kBusTable), kBusFormatColumns},
    {"branch", "idx_brch", std::begin(kBranchTable), std::end(kBranchTable), kBranchFormatColumns},
    {"gen", "idx_gen", std::begin(kGenTable), std::end(kGenTable), kGenFormatColumns},
    {"dcline", nullptr, std::begin(kDclineTable), std::end(kDclineTable), kDclineFormatColumns},
};
// The columns kept are the ones headed.
static_assert([] {
  for (const MatrixColumns& m : kMatrices) {
    if (headings(m.begin, m.end) != m.headings)
      return false;
  }
  return true;
}());
// idx_gen gives the most names, which bounds a list of them (Parser::declaration).
constexpr std::size_t kMostOutputs = std::size(kGenTable);
static_assert(kMostOutputs >= std::size(kBusTable) && kMostOutputs >= std::size(kBranchTable));

// The matrix whose column-name function is `name`, or nullptr.
const MatrixColumns* column_function(std::string_view name) {
  for (const MatrixColumns& m : kMatrices) {
    if (m.function && name == m.function)
      return &m;
  }
  return nullptr;
}

// Fields of the case that describe no element of the network: read and dropped.
constexpr const char* kNoElementFields[] = {
    "gencost", "dclinecost", "areas", "bus_name", "gen_name", "branch_name", "gentype", "genfuel",
    "A",       "l",          "u",     "N",        "Cw",       "H",           "fparm",   "z0",
    "zl",      "zu",         "if",    "reserves", "userfcn",  "softlims",    "order",   "info",
};

constexpr const char* kControlWords[] = {"if",    "elseif", "else",   "for",     "parfor",
                                         "while", "do",     "switch", "case",    "otherwise",
                                         "try",   "catch",  "break",  "continue"};

// The summary's short form of a factor: six significant digits ("16.0276"), as %.6g writes
// them, by to_chars, which gives a NaN its sign on every platform as glibc's printf does.
std::string brief(double value) {
  char text[32];  // %.6g of a double fits: nothing to truncate
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, end.ptr);
}

class Parser : public Scope {
 public:
  // `texts` holds `text` when the reader had to make it.
  Parser(std::string_view text, TextStore texts) : c_(text) { data_.texts = std::move(texts); }

  Result<CaseData> parse() {
    bool first = true;  // a function header may only open the file
    while (true) {
      LF_TRY(skip_between_statements());
      if (c_.eof())
        break;
      const int line = c_.line();
      if (c_.peek() == '[') {
        LF_TRY(declaration(line));
        first = false;
        continue;
      }
      const std::string word = c_.name();
      if (word.empty())
        return c_.fault("unexpected '" + shown(c_.peek()) + "' where a statement should begin");
      if (word == "function") {
        if (!first)
          return c_.fault("a second function header");
        LF_TRY(function_header());
        first = false;
        continue;
      }
      first = false;
      // The function's closing end and a return end nothing the reader needs.
      if (word == "end" || word == "return") {
        LF_TRY(end_of_statement(word));
        continue;
      }
      // Control flow could skip or repeat the statements after it: the values read would not be
      // the case's, so the reader does not guess past it.
      for (const char* control : kControlWords) {
        if (word == control)
          return c_.fault("'" + word + "' (control flow) is not evaluated" + kUnconverted);
      }
      if (word == "define_constants") {
        for (const MatrixColumns& m : kMatrices) {
          if (m.function)
            bind(m, m.end - m.begin);
        }
        ++data_.evaluated.statements;
        LF_TRY(end_of_statement(word));
        continue;
      }
      if (word == var_) {
        LF_TRY(field_statement(line));
        continue;
      }
      LF_TRY(variable_statement(word, line));
    }
    return finish();
  }

  // What expressions may read: what was assigned before them, as the language runs the file
  // top to bottom.
  const std::string& result_name() const override { return var_; }
  std::optional<double> variable(const std::string& name) const override {
    const auto it = variables_.find(name);
    if (it == variables_.end())
      return std::nullopt;
    return it->second;
  }
  std::optional<double> scalar_field(const std::string& field) const override {
    if (field == "baseMVA" && has_base_)
      return data_.base_mva.value;
    return std::nullopt;
  }
  const Matrix* matrix_field(const std::string& field) const override {
    if (field == "bus" && has_bus_)
      return &data_.bus;
    if (field == "gen" && has_gen_)
      return &data_.gen;
    if (field == "branch" && has_branch_)
      return &data_.branch;
    if (field == "dcline" && has_dcline_)
      return &data_.dcline;
    return nullptr;
  }

 private:
  // What a field assignment gave: a number, a numeric matrix, a string or something dropped.
  enum class Kind { kNumber, kMatrix, kString, kOther };
  struct Assigned {
    Kind kind = Kind::kOther;
    Number number;
    Matrix matrix;
    std::string string;
  };

  // What a matrix keeps as it is read: an element's rows and its format's columns, one value
  // for the base power, nothing of a field that is dropped.
  struct Kept {
    std::size_t rows = 0, columns = 0;
  };

  Cursor c_;
  Tokens t_{c_};  // punctuation and matrices; names and strings read the cursor
  std::string var_ = "mpc";
  std::map<std::string, double> variables_;
  NameSet dropped_names_;  // every field dropped, each listed once
  bool has_version_ = false;
  CaseData data_;
  bool has_base_ = false, has_bus_ = false, has_gen_ = false, has_branch_ = false,
       has_dcline_ = false;

  // A column update writes into the matrix the reader keeps.
  Matrix* matrix_field(const std::string& field) {
    return const_cast<Matrix*>(static_cast<const Parser*>(this)->matrix_field(field));
  }

  // Empty statements, line ends and comments between statements.
  Status skip_between_statements() {
    while (true) {
      const Token& t = t_.peek();
      if (t.first() == '%') {
        LF_TRY(c_.skip_comment());
      } else if (t.is(TokenKind::kLineEnd) || t.is(TokenKind::kSemicolon) ||
                 t.is(TokenKind::kComma)) {
        t_.take();
      } else {
        return {};
      }
    }
  }

  // A statement ends at a line end, ';', ',' or a comment; anything else after it ("100 200")
  // is a fault, not a second statement.
  Status end_of_statement(const std::string& what) {
    const Token& t = t_.peek();
    if (t.is(TokenKind::kEnd) || t.is(TokenKind::kLineEnd) || t.first() == '%')
      return {};
    if (t.is(TokenKind::kSemicolon) || t.is(TokenKind::kComma)) {
      t_.take();
      return {};
    }
    return c_.fault("unexpected '" + shown(t.first()) + "' after " + what);
  }

  // Takes the token, which must be of `kind`; otherwise `message` is the fault, at its line.
  Status expect(TokenKind kind, const std::string& message) {
    if (!t_.peek().is(kind))
      return c_.fault(message);
    t_.take();
    return {};
  }

  // function mpc = case9   (arguments in parentheses, if any, are passed over). A version 1
  // file returns its matrices one by one: function [baseMVA, bus, gen, branch] = case9.
  Status function_header() {
    c_.skip_blanks();
    if (c_.peek() == '[')
      return c_.fault("version 1 case files are not read; save the case as version 2");
    const std::string out = c_.name();
    c_.skip_blanks();
    if (out.empty() || c_.peek() != '=')
      return c_.fault("the function header must name its result: function mpc = NAME");
    c_.take();
    c_.skip_blanks();
    if (c_.name().empty())
      return c_.fault("the function header must give the function a name");
    c_.skip_blanks();
    if (c_.peek() == '(') {
      while (!c_.eof() && c_.peek() != ')' && c_.peek() != '\n')
        c_.take();
      if (c_.peek() != ')')
        return c_.fault("unclosed argument list in the function header");
      c_.take();
    }
    var_ = out;
    return end_of_statement("the function header");
  }

  // Binds the first `count` outputs of a column-name function by position.
  void bind(const MatrixColumns& f, std::ptrdiff_t count,
            const std::vector<std::string>* names = nullptr) {
    for (std::ptrdiff_t k = 0; k < count; ++k) {
      const std::string name = names ? (*names)[static_cast<std::size_t>(k)] : f.begin[k].name;
      if (name != "~")
        variables_[name] = f.begin[k].index;
    }
  }

  // [PQ, PV, REF, NONE, BUS_I, ...] = idx_bus;   names bound by position, "~" skips one.
  // The names are the user's: a case may call the third output of idx_bus anything, and it is
  // still 3.
  Status declaration(int line) {
    // Names past the most that any of the functions gives are counted, not kept: the list is
    // refused for its length once the function is known.
    std::vector<std::string> names;
    std::size_t listed = 0;
    LF_TRY(c_.bracketed_list(line, "the list of names", [&]() -> Status {
      std::string name = "~";
      if (c_.peek() == '~') {
        c_.take();
      } else {
        name = c_.name();
        if (name.empty())
          return c_.fault(
              "a list of names must be assigned from idx_bus, idx_brch or idx_gen; unexpected '" +
              shown(c_.peek()) + "'");
      }
      if (++listed <= kMostOutputs)
        names.push_back(std::move(name));
      return {};
    }));
    LF_TRY(expect(TokenKind::kAssign, "'=' must follow the list of names"));
    c_.skip_blanks();
    const std::string function = c_.name();
    const MatrixColumns* f = column_function(function);
    if (!f) {
      return fault_at(line,
                      "a list of names is read only from idx_bus, idx_brch or idx_gen, not from " +
                          (function.empty() ? std::string("this value")
                                            : std::string("'") + clipped(function) + "'") +
                          kUnconverted);
    }
    const std::ptrdiff_t outputs = f->end - f->begin;
    if (listed > static_cast<std::size_t>(outputs)) {
      return fault_at(line, function + " gives " + std::to_string(outputs) + " values, not " +
                                std::to_string(listed));
    }
    bind(*f, static_cast<std::ptrdiff_t>(names.size()), &names);
    ++data_.evaluated.statements;
    return end_of_statement(function);
  }

  // NAME = EXPR;   a variable holding one number.
  Status variable_statement(const std::string& name, int line) {
    const Token& t = t_.peek();
    if (t.is(TokenKind::kField))
      return c_.fault("only fields of '" + clipped(var_) + "' are read, not of '" + clipped(name) +
                      "'" + kUnconverted);
    if (t.is(TokenKind::kOpen))
      return c_.fault("a call of '" + clipped(name) + "' is not evaluated" + kUnconverted);
    LF_TRY(expect(TokenKind::kAssign,
                  std::string("'") + clipped(name) + "' is not a statement that is read"));
    c_.skip_blanks();
    LF_ASSIGN(const Value v, evaluate(c_, *this, Context::kStatement));
    if (!v.scalar())
      return fault_at(line,
                      "a variable holds one number; '" + clipped(name) + "' is given a matrix");
    variables_[name] = v.x;
    ++data_.evaluated.statements;
    return end_of_statement(clipped(name));
  }

  // mpc.FIELD = VALUE, mpc.FIELD(:, COLS) = EXPR, or mpc.A.B = VALUE (nested, dropped).
  Status field_statement(int line) {
    std::string field;
    std::string_view top;  // the first part, in the text
    do {
      c_.skip_blanks();
      if (c_.peek() != '.')
        return c_.fault(std::string("'") + clipped(var_) + "' without a field name");
      c_.take();
      c_.skip_blanks();
      const std::size_t at = c_.at();
      const std::string part = c_.name();
      if (top.empty())
        top = c_.since(at);
      if (part.empty())
        return c_.fault("a field name must follow '" + clipped(var_) + ".'");
      field += (field.empty() ? "" : ".") + part;
      c_.skip_blanks();
    } while (c_.peek() == '.');
    // Only ever said in messages, so cut for them once here.
    const std::string target = clipped(var_ + "." + field);
    if (c_.peek() == '(') {
      LF_TRY(column_update(field, target, line));
      return end_of_statement(target);
    }
    if (c_.peek() == '{')
      return c_.fault("indexed assignment to " + target + " is not read" + kUnconverted);
    LF_TRY(expect(TokenKind::kAssign, "'=' must follow " + target));
    c_.skip_blanks();
    LF_TRY(assign(field, top, target, line));
    return end_of_statement(target);
  }

  // A value after "=": a matrix, a cell array (transposed or not), a string or an expression.
  Result<Assigned> value(int line, const std::string& target, Kept kept) {
    Assigned v;
    if (c_.eof())
      return c_.fault("a value must follow '='");
    const char c = c_.peek();
    if (c == '[') {
      bool numeric = true;
      LF_ASSIGN(v.matrix, matrix(line, numeric, kept));
      v.kind = numeric ? Kind::kMatrix : Kind::kOther;
      if (t_.peek().is(TokenKind::kTranspose) && !t_.peek().blank_before)
        return c_.fault("a transpose (') is not evaluated");
    } else if (c == '{') {
      LF_TRY(skip_cell());
      if (t_.peek().is(TokenKind::kTranspose) && !t_.peek().blank_before)
        t_.take();
    } else if (c == '\'' || c == '"') {
      LF_ASSIGN(v.string, string_value());
      v.kind = Kind::kString;
    } else {
      const std::size_t start = c_.at();
      std::size_t end = 0;
      LF_ASSIGN(const Value e, evaluate(c_, *this, Context::kStatement, &end));
      if (!e.scalar())
        return fault_at(line, target + " must be a single number, not a matrix");
      const std::string_view text = c_.between(start, end);
      v.kind = Kind::kNumber;
      v.number.value = e.x;
      if (plain_number(text)) {
        v.number.text = text;
      } else {
        v.number.text = {};  // computed: its text is written once the read is done
        ++data_.evaluated.statements;
      }
    }
    return v;
  }

  // 'text' or "text"; a doubled quote stands for one. A string never spans a line.
  Status string_literal() {
    const char quote = c_.peek();
    const int line = c_.line();
    c_.take();
    while (true) {
      if (c_.eof() || c_.peek() == '\n')
        return fault_at(line, "unclosed string");
      if (c_.peek() == quote) {
        c_.take();
        if (c_.peek() != quote)
          return {};
      }
      c_.take();
    }
  }
  Result<std::string> string_value() {
    const std::size_t start = c_.at() + 1;
    LF_TRY(string_literal());
    const std::string_view all = c_.since(start);
    return std::string(all.substr(0, all.size() - 1));
  }

  // A matrix as it is read: the rows kept so far and the row being read.
  struct MatrixRead {
    Matrix m;
    Row row;
    std::size_t width = 0;    // values of the row being read
    bool need_value = false;  // a comma was the last separator
    bool numeric = true;      // no string among the values
  };

  // Rows end at ; or a line end; values are separated by blanks, tabs or a comma. Each value
  // is an expression; rows and columns beyond `kept` are checked and counted, not kept.
  Result<Matrix> matrix(int assign_line, bool& numeric, Kept kept) {
    const int open_line = c_.line();
    t_.take();  // '['
    MatrixRead r;
    r.m.line = assign_line;
    while (true) {
      // A number alone, as nearly every cell is, is read by the number scan without a token or
      // the evaluator, whose constant costs a case of a million rows would pay for every cell.
      c_.skip_blanks();
      if (const std::size_t length = lone_number(c_.rest())) {
        number_cell(r, kept, length);
        continue;
      }
      const Token& t = t_.peek();
      if (t.is(TokenKind::kEnd))
        return fault_at(open_line, "'[' is never closed");
      if (t.first() == '%') {
        LF_TRY(c_.skip_comment());
      } else if (t.is(TokenKind::kLineEnd) || t.is(TokenKind::kSemicolon)) {
        LF_TRY(end_row(r, kept));
        t_.take();
      } else if (t.is(TokenKind::kComma)) {
        if (r.width == 0 || r.need_value)
          return c_.fault("a comma without a value before it");
        r.need_value = true;
        t_.take();
      } else if (t.is(TokenKind::kCloseBracket)) {
        LF_TRY(end_row(r, kept));
        t_.take();
        numeric = r.numeric;
        return std::move(r.m);
      } else {
        LF_TRY(cell(r, kept));
      }
    }
  }

  // The row read ends: as wide as the rows before it, and kept if the rows kept are not all read.
  Status end_row(MatrixRead& r, Kept kept) {
    if (r.need_value)
      return c_.fault("a value must follow the comma");
    if (r.width == 0)
      return {};
    const std::size_t first = r.m.row_count() == 0 ? r.width : r.m.columns;
    if (first != r.width) {
      return fault_at(r.row.line, "this row has " + std::to_string(r.width) +
                                      " values, the rows before it " + std::to_string(first));
    }
    r.m.columns = r.width;
    if (r.m.rows.size() < kept.rows)
      r.m.rows.push_back(std::move(r.row));
    else
      ++r.m.dropped_rows;
    r.row = Row{};
    r.width = 0;
    return {};
  }

  // Counts a value of the row being read; whether it is kept. A row past the kept ones is still
  // read whole (its syntax and width checked) but its values are not stored, nor are the values
  // past the kept columns: memory stays bounded by the rows and columns kept.
  bool next_value(MatrixRead& r, Kept kept) {
    const bool keep = r.m.rows.size() < kept.rows && r.width < kept.columns;
    if (r.width == 0)
      r.row.line = c_.line();
    ++r.width;
    r.need_value = false;
    return keep;
  }

  // A number alone of `length` bytes at the cursor, one sign and all: its own value.
  void number_cell(MatrixRead& r, Kept kept, std::size_t length) {
    const std::string_view text = c_.rest().substr(0, length);
    if (next_value(r, kept)) {
      // A sign is exact: negated after the rounding, as the evaluator negates.
      const bool negative = text.front() == '-';
      const bool sign = negative || text.front() == '+';
      const double x = literal_value(text.substr(sign ? 1 : 0));
      r.row.cells.push_back(Number{negative ? -x : x, text});
    }
    c_.take_within_line(length);
  }

  // Any other value of a matrix: a string or an expression.
  Status cell(MatrixRead& r, Kept kept) {
    const bool keep = next_value(r, kept);
    // A string makes the matrix one of texts (dropped, or a fault for an element matrix).
    const char c = t_.peek().first();
    if (c == '\'' || c == '"') {
      LF_TRY(string_literal());
      r.numeric = false;
      if (keep)
        r.row.cells.push_back(Number{std::numeric_limits<double>::quiet_NaN(), "''"});
      return {};
    }
    const std::size_t start = c_.at();
    std::size_t end = 0;
    const Result<Value> result = evaluate(c_, *this, Context::kMatrixCell, &end);
    if (!result.ok())
      return result.fault();
    const Value& v = result.value();
    if (!v.scalar())
      return c_.fault("a matrix inside a matrix is not read");
    if (keep) {
      const std::string_view text = c_.between(start, end);
      // A plain number keeps the text the user wrote, as the data file passes it on.
      if (plain_number(text)) {
        r.row.cells.push_back(Number{v.x, text});
      } else {
        r.row.cells.push_back(Number{v.x, {}});
        ++data_.evaluated.computed_cells;
      }
    }
    return {};
  }

  // A cell array, e.g. bus names: read for its brackets and strings, then dropped.
  Status skip_cell() {
    const int open_line = c_.line();
    int depth = 0;
    while (true) {
      if (c_.eof())
        return fault_at(open_line, "'{' is never closed");
      const char c = c_.peek();
      if (c == '\'' || c == '"') {
        LF_TRY(string_literal());
        continue;
      }
      if (c_.at_continuation()) {
        c_.take_continuation();
        continue;
      }
      if (c == '%') {
        LF_TRY(c_.skip_comment());
        continue;
      }
      if (c == '{' || c == '[' || c == '(')
        ++depth;
      if (c == '}' || c == ']' || c == ')')
        --depth;
      c_.take();
      if (depth == 0)
        return {};
    }
  }

  Status assign(const std::string& field, std::string_view top, const std::string& target,
                int line) {
    const Kept kept = field == "bus"       ? Kept{kKeptRows, kBusFormatColumns}
                      : field == "gen"     ? Kept{kKeptRows, kGenFormatColumns}
                      : field == "branch"  ? Kept{kKeptRows, kBranchFormatColumns}
                      : field == "dcline"  ? Kept{kKeptRows, kDclineFormatColumns}
                      : field == "baseMVA" ? Kept{1, 1}
                                           : Kept{};
    LF_ASSIGN(Assigned v, value(line, target, kept));
    auto once = [&](bool& seen) -> Status {
      if (seen)
        return fault_at(line, target + " is assigned a second time");
      seen = true;
      return {};
    };
    if (field == "version") {
      LF_TRY(once(has_version_));
      const bool one = (v.kind == Kind::kString && v.string == "1") ||
                       (v.kind == Kind::kNumber && v.number.value == 1);
      if (one)
        return fault_at(line, "version 1 case files are not read; save the case as version 2");
      const bool two = (v.kind == Kind::kString && v.string == "2") ||
                       (v.kind == Kind::kNumber && v.number.value == 2);
      if (!two)
        return fault_at(line, "only version 2 case files are read");
    } else if (field == "baseMVA") {  // a number, or a matrix of one, as some cases write it
      LF_TRY(once(has_base_));
      if (v.kind == Kind::kNumber) {
        data_.base_mva = v.number;
      } else if (v.kind == Kind::kMatrix && v.matrix.row_count() == 1 && v.matrix.columns == 1) {
        data_.base_mva = v.matrix.rows[0].cells[0];
      } else {
        return fault_at(line, target + " must be a single number");
      }
      data_.base_mva_line = line;
    } else if (field == "bus") {
      LF_TRY(once(has_bus_));
      LF_ASSIGN(data_.bus, table(std::move(v), target, line, kBusColumns));
    } else if (field == "gen") {
      LF_TRY(once(has_gen_));
      LF_ASSIGN(data_.gen, table(std::move(v), target, line, kGenColumns));
    } else if (field == "branch") {
      LF_TRY(once(has_branch_));
      LF_ASSIGN(data_.branch, table(std::move(v), target, line, kBranchColumns));
    } else if (field == "dcline") {
      LF_TRY(once(has_dcline_));
      LF_ASSIGN(data_.dcline, table(std::move(v), target, line, kDclineColumns));
    } else if (three_phase(field) && v.matrix.row_count() > 0) {  // numbers or not
      data_.three_phase.push_back({field, line, v.matrix.row_count()});
    } else {
      drop(top);
    }
    return {};
  }

  static bool three_phase(std::string_view field) {
    for (const char* name : kThreePhaseFields) {
      if (field == name)
        return true;
    }
    return false;
  }

  // Names a field that is read and dropped (mpc.A.B by A), once, in the list it belongs to.
  void drop(std::string_view top) {
    if (!dropped_names_.insert(top))
      return;
    bool element_free = false;
    for (const char* name : kNoElementFields)
      element_free = element_free || top == name;
    element_free = element_free || three_phase(top);  // an empty one
    std::vector<std::string>& list = element_free ? data_.dropped : data_.unknown;
    if (list.size() < kListedItems)
      list.push_back(clipped(var_ + "." + std::string(top)));
    else
      ++(element_free ? data_.more_dropped : data_.more_unknown);
  }

  // An element matrix: numeric, with at least the columns the mapping reads. An empty one is
  // fine here; the mapping says what its absence means.
  static Result<Matrix> table(Assigned v, const std::string& target, int line,
                              std::size_t columns) {
    if (v.kind != Kind::kMatrix)
      return fault_at(line, target + " must be a matrix of numbers");
    if (v.matrix.row_count() > 0 && v.matrix.columns < columns) {
      return fault_at(line, target + " has " + std::to_string(v.matrix.columns) +
                                " columns; the first " + std::to_string(columns) + " are needed");
    }
    return std::move(v.matrix);
  }

  // mpc.M(:, COLS) = EXPR;   EXPR a number or of the shape of mpc.M(:, COLS), element by
  // element.
  Status column_update(const std::string& field, const std::string& target, int line) {
    Matrix* m = matrix_field(field);
    if (!m) {
      return c_.fault("indexed assignment to " + target +
                      " is read only for mpc.bus, mpc.gen, "
                      "mpc.branch and mpc.dcline after their matrix" +
                      kUnconverted);
    }
    const std::string other = "only " + target + "(:, COLS) = EXPR is read, not other indexing";
    LF_TRY(expect(TokenKind::kOpen, other + kUnconverted));
    LF_TRY(expect(TokenKind::kColon, other + kUnconverted));
    LF_TRY(expect(TokenKind::kComma, other + kUnconverted));
    c_.skip_blanks();
    LF_ASSIGN(const std::vector<int> columns, column_list(c_, *this, target, *m, line));
    LF_TRY(expect(TokenKind::kClose, other + kUnconverted));
    LF_TRY(expect(TokenKind::kAssign, "'=' must follow " + target + "(:, COLS)"));
    c_.skip_blanks();
    LF_ASSIGN(const Value v, evaluate(c_, *this, Context::kStatement));
    if (!v.scalar() && (v.rows != m->rows.size() || v.cols != columns.size())) {
      return fault_at(line, target + "(:, COLS) holds " + std::to_string(m->rows.size()) + "x" +
                                std::to_string(columns.size()) + " values; the expression gives " +
                                std::to_string(v.rows) + "x" + std::to_string(v.cols));
    }
    // Only kept rows exist to be updated; a matrix with rows beyond them is refused for its
    // size anyway. Each new value is written shortest: it is computed, not the case's text.
    for (std::size_t r = 0; r < m->rows.size(); ++r) {
      for (std::size_t k = 0; k < columns.size(); ++k) {
        const double x = v.at(r * columns.size() + k);
        m->rows[r].cells[static_cast<std::size_t>(columns[k])] = Number{x, {}};
      }
    }
    ++data_.evaluated.statements;
    if (data_.evaluated.descriptions.size() < kListedItems)
      data_.evaluated.descriptions.push_back(describe(field, columns, v));
    else
      ++data_.evaluated.more_descriptions;
    return {};
  }

  // "r, x divided by 16.0276", "Qd computed from Pd", "Vm set to 1".
  std::string describe(const std::string& field, const std::vector<int>& columns,
                       const Value& v) const {
    auto names = [&](const std::string& matrix, const std::vector<int>& cols) {
      std::string s;
      for (int col : cols)
        s += (s.empty() ? "" : ", ") + column_name(matrix, col);
      return s;
    };
    std::string text = names(field, columns);
    if (v.form == Value::Form::kScaled && v.field == field && v.columns == columns)
      return text + (v.op == Op::kDivide ? " divided by " : " multiplied by ") + brief(v.factor);
    if (v.form == Value::Form::kConstant)
      return text + " set to " + brief(v.x);
    std::string from;
    for (const auto& [matrix, col] : v.read) {
      from += (from.empty() ? "" : ", ") +
              (matrix == field ? std::string() : clipped(var_ + "." + matrix) + " ") +
              column_name(matrix, col);
    }
    return text + " computed from " + from;
  }

  // What every case needs, checked once the whole file is read: a field may come anywhere.
  Result<CaseData> finish() {
    if (!has_version_)
      return fault_at(0, "no " + clipped(var_) + ".version: only version 2 case files are read");
    if (!has_base_)
      return fault_at(0, "no " + clipped(var_) + ".baseMVA");
    if (!has_bus_)
      return fault_at(0, "no " + clipped(var_) + ".bus matrix");
    if (!has_gen_)
      return fault_at(0, "no " + clipped(var_) + ".gen matrix");
    if (!has_branch_)
      return fault_at(0, "no " + clipped(var_) + ".branch matrix");
    // The texts of computed values, written once for what is kept: a column updated a million
    // times keeps one text per cell, not one per update.
    const auto write_text = [this](Number& n) {
      if (n.text.data() == nullptr)
        n.text = data_.texts.keep(shortest_text(n.value));
    };
    write_text(data_.base_mva);
    for (Matrix* m : {&data_.bus, &data_.gen, &data_.branch, &data_.dcline}) {
      for (Row& row : m->rows) {
        for (Number& n : row.cells)
          write_text(n);
      }
    }
    return std::move(data_);
  }
};

}  // namespace

// The names of the case format's own column headings, the ones a user sees above the matrices.
std::string column_name(const std::string& matrix, int column) {
  for (const MatrixColumns& m : kMatrices) {
    if (matrix != m.field)
      continue;
    for (const Column* c = m.begin; c != m.end; ++c) {
      if (c->heading && c->index == column + 1)
        return c->heading;
    }
  }
  return "column " + std::to_string(column + 1);
}

void end_lone_crs(std::string& text) {
  for (std::size_t k = text.find('\r'); k != std::string::npos; k = text.find('\r', k + 1)) {
    if (k + 1 == text.size() || text[k + 1] != '\n')
      text[k] = '\n';
  }
}

Result<CaseData> read_case(std::string_view text) {
  // A byte-order mark is what some editors put before UTF-8 text; it is no part of the case.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    text.remove_prefix(3);
  // A CR that no LF follows ends a line as the case's own tools read it: such files become LF
  // files first, CR LF ones are left as they are (their CR reads as a blank).
  TextStore texts;
  for (std::size_t at = text.find('\r'); at != std::string_view::npos;
       at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') {
      std::string lf_text(text);
      end_lone_crs(lf_text);
      // Kept with what is read of it: the numbers' texts are views of it.
      text = texts.keep(std::move(lf_text));
      break;
    }
  }
  return Parser(text, std::move(texts)).parse();
}

}  // namespace lf::importer
