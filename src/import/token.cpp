// The token layer of the case's expressions (token.h).

#include "import/token.h"

#include <algorithm>
#include <limits>
#include <string>

#include "network/decimal_double.h"

namespace lf::importer {

namespace {

bool starts_number(std::string_view s) {
  return !s.empty() && (is_digit(s[0]) || (s[0] == '.' && s.size() > 1 && is_digit(s[1])));
}

// What a token is, before it is placed in the text.
struct Lexeme {
  constexpr Lexeme(TokenKind k, std::size_t n, Op o = Op::kPlus) : kind(k), op(o), length(n) {}
  TokenKind kind;
  Op op;  // kOp
  std::size_t length;
};

// The end of the name's letters, digits and '_' from `at`.
std::size_t name_end(std::string_view s, std::size_t at) {
  while (at < s.size() && is_name_char(s[at]))
    ++at;
  return at;
}

Lexeme number_lexeme(std::string_view s) {
  const NumberScan n = scan_number(s);
  return {n.malformed ? TokenKind::kBadNumber : TokenKind::kNumber, n.length};
}

// What a '.' begins that no digit follows: an elementwise operator, a transpose or a field.
Lexeme dot_lexeme(std::string_view s) {
  const char c1 = s.size() > 1 ? s[1] : '\0';
  if (c1 == '*')
    return {TokenKind::kOp, 2, Op::kElemTimes};
  if (c1 == '/')
    return {TokenKind::kOp, 2, Op::kElemDivide};
  if (c1 == '^')
    return {TokenKind::kOp, 2, Op::kElemPower};
  if (c1 == '\'')
    return {TokenKind::kTranspose, 2};
  if (is_letter(c1))
    return {TokenKind::kField, name_end(s, 2)};
  return {TokenKind::kOther, 1};
}

// Operators and punctuation: what begins neither a number nor a name.
Lexeme symbol_lexeme(std::string_view s) {
  const char c1 = s.size() > 1 ? s[1] : '\0';
  switch (s[0]) {
  case '\n':
    return {TokenKind::kLineEnd, 1};
  case '+':
    return {TokenKind::kOp, 1, Op::kPlus};
  case '-':
    return {TokenKind::kOp, 1, Op::kMinus};
  case '*':
    return {TokenKind::kOp, c1 == '*' ? 2u : 1u, Op::kTimes};
  case '/':
    return {TokenKind::kOp, c1 == '/' ? 2u : 1u, Op::kDivide};
  case '^':
    return {TokenKind::kOp, 1, Op::kPower};
  case '\'':
    return {TokenKind::kTranspose, 1};
  case '(':
    return {TokenKind::kOpen, 1};
  case ')':
    return {TokenKind::kClose, 1};
  case '[':
    return {TokenKind::kOpenBracket, 1};
  case ']':
    return {TokenKind::kCloseBracket, 1};
  case ',':
    return {TokenKind::kComma, 1};
  case ';':
    return {TokenKind::kSemicolon, 1};
  case ':':
    return {TokenKind::kColon, 1};
  case '=':
    return c1 == '=' ? Lexeme{TokenKind::kOther, 2} : Lexeme{TokenKind::kAssign, 1};
  case '.':
    return dot_lexeme(s);
  default:
    return {TokenKind::kOther, 1};
  }
}

}  // namespace

// The value of a number's text, already checked against the number syntax; "1d0" is 1e0.
double literal_value(std::string_view text) {
  const std::size_t d = text.find_first_of("dD");
  // Overflow gives an infinity and underflow zero, as the case's own program reads them.
  if (d == std::string_view::npos)
    return nearest_double(text);
  constexpr std::size_t kKept = 800;
  if (text.size() <= kKept) {
    std::string spelled(text);
    spelled[d] = 'e';
    return nearest_double(spelled);
  }
  // A long one is read through a short text of the same value, 0.DIGITSeEXPONENT: its first
  // kKept significant digits, and a 1 after them when a digit dropped is not zero. A rounding
  // boundary of binary64 has at most 767 significant digits, so that the short text lies on
  // the same side of every one as the long text does.
  std::string digits;
  long long point = 0;  // the value is 0.DIGITS times ten to this
  bool after_point = false, leading = true, sticky = false;
  for (const char c : text.substr(0, d)) {
    if (c == '.') {
      after_point = true;
    } else if (leading && c == '0') {
      point -= after_point ? 1 : 0;
    } else {
      leading = false;
      point += after_point ? 0 : 1;
      if (digits.size() < kKept)
        digits += c;
      else
        sticky = sticky || c != '0';
    }
  }
  if (digits.empty())
    return 0.0;
  if (sticky)
    digits += '1';
  std::string_view exponent = text.substr(d + 1);
  const bool negative = !exponent.empty() && exponent.front() == '-';
  if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
    exponent.remove_prefix(1);
  // Far past any double, an exponent only saturates; the point's place is at most the text's
  // length, so that the sum cannot overflow.
  constexpr long long kFar = 1000000000000000;
  long long e = 0;
  for (const char c : exponent)
    e = e < kFar ? e * 10 + (c - '0') : e;
  const long long scale = std::clamp(point + (negative ? -e : e), -100000LL, 100000LL);
  return nearest_double("0." + digits + "e" + std::to_string(scale));
}

double number_text_value(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    text.remove_prefix(1);
  double value = 0;
  if (text == "Inf" || text == "inf")
    value = std::numeric_limits<double>::infinity();
  else if (text == "NaN" || text == "nan")
    value = std::numeric_limits<double>::quiet_NaN();
  else
    value = literal_value(text);
  return negative ? -value : value;
}

NumberScan scan_number(std::string_view s) {
  const NumberScan n = scan_decimal(s, true);
  // "2./x" and "2.^x" are 2 then an elementwise operator, as the language reads them, and
  // "2..." is 2 then a continuation: a point that ends the number is theirs.
  if (!n.malformed && n.length > 0 && s[n.length - 1] == '.') {
    const std::size_t point = n.length - 1;
    const char after = point + 1 < s.size() ? s[point + 1] : '\0';
    if (s.substr(point, 3) == "..." || after == '*' || after == '/' || after == '^')
      return {point, false};
  }
  return {n.length, n.malformed};
}

bool plain_number(std::string_view t) {
  if (!t.empty() && (t.front() == '+' || t.front() == '-'))
    t.remove_prefix(1);
  if (t == "Inf" || t == "inf" || t == "NaN" || t == "nan")
    return true;
  // A "." alone in the text ends the scan before it: "2." is whole, "2.*3" is not.
  if (!starts_number(t))
    return false;
  const NumberScan n = scan_number(t);
  return !n.malformed && n.length == t.size();
}

std::size_t lone_number(std::string_view s) {
  const std::size_t sign = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (!starts_number(s.substr(sign)))
    return 0;
  const NumberScan n = scan_number(s.substr(sign));
  if (n.malformed)
    return 0;
  const std::size_t length = sign + n.length;
  auto ends_cell = [](char c) { return c == ',' || c == ';' || c == '\n' || c == ']' || c == '%'; };
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t k = length;
  if (k == s.size())
    return 0;
  if (ends_cell(s[k]))
    return length;
  if (!blank(s[k]) && s[k] != '\r')
    return 0;
  while (k < s.size() && (blank(s[k]) || s[k] == '\r'))
    ++k;
  if (k == s.size())
    return 0;
  // After a blank, a sign that a blank does not follow starts the next cell ("1 -2").
  const bool next_signed = (s[k] == '+' || s[k] == '-') && k + 1 < s.size() && !blank(s[k + 1]);
  return ends_cell(s[k]) || is_digit(s[k]) || next_signed ? length : 0;
}

void Tokens::lex_next() {
  const bool blank = c_.skip_blanks();
  // Lexed where it is kept: a token copied out of a function is a cost every cell would pay.
  lex(next_.emplace(), blank);
}

void Tokens::take() {
  peek();
  // Only a line end holds one.
  if (next_->is(TokenKind::kLineEnd))
    c_.take();
  else
    c_.take_within_line(next_->text.size());
  end_ = c_.at();
  next_.reset();
}

void Tokens::lex(Token& t, bool blank_before) const {
  t.blank_before = blank_before;
  t.line = c_.line();
  t.at = c_.at();
  const std::string_view rest = c_.rest();
  const Lexeme l = rest.empty()              ? Lexeme{TokenKind::kEnd, 0}
                   : starts_number(rest)     ? number_lexeme(rest)
                   : is_letter(rest.front()) ? Lexeme{TokenKind::kName, name_end(rest, 1)}
                                             : symbol_lexeme(rest);
  t.kind = l.kind;
  t.op = l.op;
  t.text = rest.substr(0, l.length);
  const char after = l.length < rest.size() ? rest[l.length] : '\0';
  t.blank_after = after == ' ' || after == '\t';
}

}  // namespace lf::importer
