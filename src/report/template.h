#pragma once
// Report templates parsed into trees. The notation:
//
//   (item, item, ...)   the outer item list; a / separates items by itself, so // is two line ends
//   'text'  "text"      literal; a doubled delimiter inside stands for one
//   n(items)  (items)   group, executed n times (once without n)
//   nX                  skip n columns to the right
//   Tc                  move to column c (counted from 1)
//   /                   line end
//   Iw   nIw            integer field of w columns, n of them in a row
//   Fw.d nFw.d          decimal field of w columns with d decimals, n of them in a row
//
// Letters may be of either case; blanks and tabs outside literals are skipped wherever they
// stand. Anything else is a defect of the printing routine: parse_template throws
// std::logic_error naming the template and the character where it goes wrong.
//
// The parser is constexpr, so a template constant can be checked at compile time:
//   static_assert(template_is_well_formed("(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)"));

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

/// One item of a parsed template.
struct TemplateItem {
  enum class Kind : unsigned char { kLiteral, kSkip, kColumn, kLineEnd, kField, kGroup };
  Kind kind = Kind::kLineEnd;
  std::string text;  // kLiteral: its characters, doubled delimiters reduced to one
  int count = 1;     // kSkip: columns; kColumn: the column; kField, kGroup: repeat count
  char field = 'F';  // kField: 'I' or 'F'
  int w = 0;         // kField: width
  int d = 0;         // kField 'F': decimals
  std::vector<TemplateItem> items;  // kGroup: its item list

  constexpr bool operator==(const TemplateItem&) const = default;
};

/// A parsed template: the outer item list, which behaves as a group with count 1.
struct Template {
  std::string text;  // as written
  std::vector<TemplateItem> items;
  bool has_field = false;         // wrapping around only happens in a template with a field item
  std::size_t wrap_to = 0;        // index in `items` of the last outer group, or 0 without one
  bool field_after_wrap = false;  // a field item lies at or after `wrap_to`
};

namespace template_detail {

/// Throws std::logic_error: "report template \"...\": <what> at character <position + 1>".
[[noreturn]] void malformed(std::string_view text, std::size_t position, const char* what);

// Largest number the notation takes; far beyond any line of the report.
inline constexpr int kMaxNumber = 1000000;

class Parser {
 public:
  constexpr explicit Parser(std::string_view text) : text_(text) {}

  constexpr Template parse() {
    Template result;
    result.text = text_;
    expect('(', "expected '(' at the start");
    result.items = parse_list();
    if (peek() != '\0')
      fail("text after the closing parenthesis");
    for (std::size_t i = 0; i < result.items.size(); ++i) {
      if (result.items[i].kind == TemplateItem::Kind::kGroup)
        result.wrap_to = i;
    }
    result.has_field = has_field(result.items);
    result.field_after_wrap = has_field(result.items, result.wrap_to);
    return result;
  }

 private:
  static constexpr bool blank(char c) { return c == ' ' || c == '\t'; }
  static constexpr bool digit(char c) { return c >= '0' && c <= '9'; }
  static constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

  // True when a field item lies in items[first..], groups included.
  static constexpr bool has_field(const std::vector<TemplateItem>& items, std::size_t first = 0) {
    for (std::size_t i = first; i < items.size(); ++i) {
      if (items[i].kind == TemplateItem::Kind::kField)
        return true;
      if (items[i].kind == TemplateItem::Kind::kGroup && has_field(items[i].items))
        return true;
    }
    return false;
  }

  // At compile time the call stops the evaluation, so a malformed constant does not compile.
  // (A template, so that a constexpr function that always fails is accepted.)
  template <typename = void>
  [[noreturn]] constexpr void fail(const char* what) const {
    malformed(text_, pos_, what);
  }

  // The next character outside a literal, blanks skipped; '\0' at the end of the text.
  constexpr char peek() {
    while (pos_ < text_.size() && blank(text_[pos_]))
      ++pos_;
    return pos_ < text_.size() ? upper(text_[pos_]) : '\0';
  }

  constexpr void expect(char c, const char* what) {
    if (peek() != c)
      fail(what);
    ++pos_;
  }

  // An unsigned number, blanks between its digits skipped; -1 when none stands here.
  constexpr int number() {
    if (!digit(peek()))
      return -1;
    int value = 0;
    while (digit(peek())) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > kMaxNumber)
        fail("number too large");
    }
    return value;
  }

  constexpr int positive(const char* what) {
    const int value = number();
    if (value < 1)
      fail(what);
    return value;
  }

  // Items up to and including the closing parenthesis of the list.
  constexpr std::vector<TemplateItem> parse_list() {
    std::vector<TemplateItem> items;
    if (peek() == ')') {
      ++pos_;
      return items;
    }
    for (;;) {
      if (peek() == '/') {
        ++pos_;
        items.push_back(TemplateItem{});
        // A line end separates by itself: a comma, another item or the end may follow.
        if (peek() == ')') {
          ++pos_;
          return items;
        }
        if (peek() == ',')
          ++pos_;
        if (peek() == ')')
          fail("expected an item after ','");
        continue;
      }
      items.push_back(parse_item());
      const char next = peek();
      if (next == ')') {
        ++pos_;
        return items;
      }
      if (next == '/')
        continue;
      if (next != ',')
        fail(next == '\0' ? "missing ')'" : "expected ',', '/' or ')'");
      ++pos_;
      if (peek() == ')')
        fail("expected an item after ','");
    }
  }

  constexpr TemplateItem parse_item() {
    TemplateItem item;
    const std::size_t start = pos_;
    const int n = number();
    if (n == 0)
      fail("a repeat count must be at least 1");
    const char c = peek();
    switch (c) {
    case '\'':
    case '"':
      if (n > 0)
        fail("a literal takes no repeat count");
      item.kind = TemplateItem::Kind::kLiteral;
      item.text = literal(c);
      return item;
    case '(':
      ++pos_;
      item.kind = TemplateItem::Kind::kGroup;
      item.count = n > 0 ? n : 1;
      item.items = parse_list();
      return item;
    case 'X':
      if (n < 0)
        fail("a skip needs its number of columns");
      ++pos_;
      item.kind = TemplateItem::Kind::kSkip;
      item.count = n;
      return item;
    case 'T':
      if (n > 0)
        fail("a column item takes no repeat count");
      ++pos_;
      item.kind = TemplateItem::Kind::kColumn;
      item.count = positive("a column item needs a column of at least 1");
      return item;
    case 'I':
    case 'F':
      ++pos_;
      item.kind = TemplateItem::Kind::kField;
      item.field = c;
      item.count = n > 0 ? n : 1;
      item.w = positive("a field needs a width of at least 1");
      if (c == 'F') {
        expect('.', "a decimal field needs '.' and its decimals");
        item.d = number();
        if (item.d < 0)
          fail("a decimal field needs its decimals");
      }
      return item;
    case '\0':
      fail("missing ')'");
    default:
      if (pos_ == start)
        fail("unknown item");
      fail("a repeat count must stand before a group, a field or X");
    }
  }

  // The literal opened by `delimiter` at pos_; a doubled delimiter stands for one.
  constexpr std::string literal(char delimiter) {
    std::string text;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size())
        fail("unterminated literal");
      const char c = text_[pos_++];
      if (c != delimiter) {
        text += c;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == delimiter) {
        text += c;
        ++pos_;
        continue;
      }
      return text;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace template_detail

/// Parses a template; throws std::logic_error for a template outside the notation.
constexpr Template parse_template(std::string_view text) {
  return template_detail::Parser(text).parse();
}

/// True for a template inside the notation; at compile time a malformed one does not compile.
constexpr bool template_is_well_formed(std::string_view text) {
  parse_template(text);
  return true;
}

/// The parsed tree of `text`, parsed on first use and kept for the rest of the run.
const Template& cached_template(std::string_view text);

}  // namespace lf
