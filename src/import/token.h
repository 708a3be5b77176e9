#pragma once
// The tokens of a case file's expressions, lexed on demand over a cursor: each knows its kind,
// its text and whether a blank stood before it, which is what the language's matrices need
// ("[1 -2]" is two cells, "[1 - 2]" one). A number is lexed here, once, by the decimal scan of
// network/decimal_double.h, for the evaluator and for the reader's matrix cells.

#include <cstddef>
#include <optional>
#include <string_view>

#include "import/cursor.h"
#include "network/decimal_double.h"

namespace lf::importer {

/// The binary operators; the elementwise ones are written with a leading '.'.
enum class Op { kPlus, kMinus, kTimes, kDivide, kPower, kElemTimes, kElemDivide, kElemPower };

enum class TokenKind {
  kEnd,           ///< the end of the text
  kLineEnd,       ///< "\n"
  kNumber,        ///< "12", "1.5e3", ".5", "2."
  kBadNumber,     ///< a number whose exponent has no digits: "1e+"
  kName,          ///< "vb", "mpc", "sqrt"
  kField,         ///< ".bus": a field, if a name stands right before it
  kOp,            ///< + - * / ^ .* ./ .^, and the doubled "**" "//" that are refused
  kTranspose,     ///< ' or .' (after an operand; anywhere else ' opens a string)
  kOpen,          ///< (
  kClose,         ///< )
  kOpenBracket,   ///< [
  kCloseBracket,  ///< ]
  kComma,
  kSemicolon,
  kColon,
  kAssign,  ///< '=' alone; "==" is a kOther
  kOther,   ///< any other byte, alone
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  Op op = Op::kPlus;      ///< kOp
  std::string_view text;  ///< as written; a kField without its '.'
  bool blank_before = false;
  bool blank_after = false;  ///< a blank or tab follows directly
  int line = 0;
  std::size_t at = 0;  ///< where it begins in the text

  /// The first byte, for a message; '\0' at the end of the text.
  char first() const { return text.empty() ? '\0' : text.front(); }
  bool is(TokenKind k) const { return kind == k; }
  /// A kField's name, without its '.'.
  std::string_view field() const { return text.substr(1); }
  bool is(Op o) const { return kind == TokenKind::kOp && op == o; }
};

/// The number that begins `text` (a digit, or '.' and a digit) as scan_decimal takes it, the
/// exponent e, E, d or D: "1e+" is malformed. "2./x", "2.*x", "2.^x" and "2..." are 2 and what
/// follows.
using NumberScan = DecimalScan;
NumberScan scan_number(std::string_view text);

/// The value of a number's text, already scanned as one; "1d0" is 1e0. Overflow gives an
/// infinity and underflow zero. Read where it lies: a number of 250 MB is not copied.
double literal_value(std::string_view text);

/// The value of a text that plain_number() accepts or shortest_text() wrote: a sign, then Inf,
/// NaN or a number as literal_value() reads it.
double number_text_value(std::string_view text);

/// The length of the number, one sign and all, that begins `text` when it is a matrix cell
/// alone: what follows it (',', ';', ']', a line end or a comment, or blanks and then one of
/// those, a digit or a sign that no blank follows) cannot continue an expression. 0 otherwise,
/// and for a number that ends the text.
std::size_t lone_number(std::string_view text);

/// Whether `text` is a number in the syntax above, or Inf / NaN, with an optional sign: a value
/// that keeps the text it was written in.
bool plain_number(std::string_view text);

/// The tokens at a cursor. peek() passes the blanks before the next token and lexes it once;
/// take() moves the cursor past it. A reader that moves the cursor itself (through a string, a
/// comment) may: the token is lexed again where the cursor then stands.
class Tokens {
 public:
  explicit Tokens(Cursor& cursor) : c_(cursor) {}

  const Token& peek() {
    if (!next_ || next_->at != c_.at())
      lex_next();
    return *next_;
  }
  /// Moves past the token peek() gives.
  void take();
  /// Where the last token taken ends.
  std::size_t end() const { return end_; }

 private:
  Cursor& c_;
  std::optional<Token> next_;
  std::size_t end_ = 0;

  void lex_next();
  void lex(Token& t, bool blank_before) const;
};

}  // namespace lf::importer
