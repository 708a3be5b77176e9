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

}  // namespace

// The value of a number's text, already checked against the number syntax; "1d0" is 1e0.
double literal_value(std::string_view text) {
  const std::size_t d = text.find_first_of("dD");
  // Overflow gives an infinity and underflow zero, as the case's own program reads them.
  if (d == std::string_view::npos)
    return decimal_double(text).value_or(0.0);
  constexpr std::size_t kKept = 800;
  if (text.size() <= kKept) {
    std::string spelled(text);
    spelled[d] = 'e';
    return decimal_double(spelled).value_or(0.0);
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
  return decimal_double("0." + digits + "e" + std::to_string(scale)).value_or(0.0);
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
  std::size_t k = 0;
  auto at = [&](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
  while (is_digit(at(k)))
    ++k;
  // "2./x" and "2.^x" are 2 then an elementwise operator, as the language reads them, and
  // "2..." is 2 then a continuation.
  if (at(k) == '.' && s.substr(k, 3) != "..." && at(k + 1) != '*' && at(k + 1) != '/' &&
      at(k + 1) != '^') {
    ++k;
    while (is_digit(at(k)))
      ++k;
  }
  const char e = at(k);
  if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
    ++k;
    if (at(k) == '+' || at(k) == '-')
      ++k;
    if (!is_digit(at(k)))
      return {k, true};
    while (is_digit(at(k)))
      ++k;
  }
  return {k, false};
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

const Token& Tokens::peek() {
  if (next_ && next_->at != c_.at())
    next_.reset();
  if (!next_) {
    const bool blank = c_.skip_blanks();
    // Lexed where it is kept: a token copied out of a function is a cost every cell would pay.
    lex(next_.emplace(), blank);
  }
  return *next_;
}

void Tokens::take() {
  peek();
  for (std::size_t k = next_->text.size(); k > 0; --k)
    c_.take();
  end_ = c_.at();
  next_.reset();
}

void Tokens::lex(Token& t, bool blank_before) const {
  t.blank_before = blank_before;
  t.line = c_.line();
  t.at = c_.at();
  const std::string_view rest = c_.rest();
  auto make = [&](TokenKind kind, std::size_t length) {
    t.kind = kind;
    t.text = rest.substr(0, length);
    const char after = length < rest.size() ? rest[length] : '\0';
    t.blank_after = after == ' ' || after == '\t';
  };
  auto op = [&](Op o, std::size_t length) {
    t.op = o;
    make(TokenKind::kOp, length);
  };
  if (rest.empty())
    return make(TokenKind::kEnd, 0);
  const char c = rest[0];
  const char c1 = rest.size() > 1 ? rest[1] : '\0';
  if (starts_number(rest)) {
    const NumberScan n = scan_number(rest);
    return make(n.malformed ? TokenKind::kBadNumber : TokenKind::kNumber, n.length);
  }
  if (is_letter(c)) {
    std::size_t k = 1;
    while (k < rest.size() && is_name_char(rest[k]))
      ++k;
    return make(TokenKind::kName, k);
  }
  switch (c) {
  case '\n':
    return make(TokenKind::kLineEnd, 1);
  case '+':
    return op(Op::kPlus, 1);
  case '-':
    return op(Op::kMinus, 1);
  case '*':
    return op(Op::kTimes, c1 == '*' ? 2 : 1);
  case '/':
    return op(Op::kDivide, c1 == '/' ? 2 : 1);
  case '^':
    return op(Op::kPower, 1);
  case '\'':
    return make(TokenKind::kTranspose, 1);
  case '(':
    return make(TokenKind::kOpen, 1);
  case ')':
    return make(TokenKind::kClose, 1);
  case '[':
    return make(TokenKind::kOpenBracket, 1);
  case ']':
    return make(TokenKind::kCloseBracket, 1);
  case ',':
    return make(TokenKind::kComma, 1);
  case ';':
    return make(TokenKind::kSemicolon, 1);
  case ':':
    return make(TokenKind::kColon, 1);
  case '=':
    return make(c1 == '=' ? TokenKind::kOther : TokenKind::kAssign, c1 == '=' ? 2 : 1);
  case '.':
    if (c1 == '*')
      return op(Op::kElemTimes, 2);
    if (c1 == '/')
      return op(Op::kElemDivide, 2);
    if (c1 == '^')
      return op(Op::kElemPower, 2);
    if (c1 == '\'')
      return make(TokenKind::kTranspose, 2);
    if (is_letter(c1)) {
      std::size_t k = 2;
      while (k < rest.size() && is_name_char(rest[k]))
        ++k;
      return make(TokenKind::kField, k);
    }
    break;
  default:
    break;
  }
  return make(TokenKind::kOther, 1);
}

}  // namespace lf::importer
