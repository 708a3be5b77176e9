#pragma once
// Report templates and the flat layout they are parsed into. The notation:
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
// The parser is constexpr, so a template constant is parsed when the program is compiled,
// straight into a flat layout in static storage that the interpreter walks: a group is followed
// by the items inside it. A malformed constant does not compile.
//   constexpr const TemplateLayout& kRow = report_template<"(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)">;

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace lf {

/// One item of a flat layout.
struct LayoutItem {
  enum class Kind : unsigned char { kLiteral, kSkip, kColumn, kLineEnd, kField, kGroup };
  Kind kind = Kind::kLineEnd;
  char field = 'F';        // kField: 'I' or 'F'
  int repeat = 1;          // kField, kGroup: repeat count
  int columns = 0;         // kSkip: columns skipped
  int column = 0;          // kColumn: the column moved to, counted from 1
  int w = 0;               // kField: width
  int d = 0;               // kField 'F': decimals
  std::uint32_t text = 0;  // kLiteral: its first character in the layout's characters
  std::uint32_t size = 0;  // kLiteral: its length; kGroup: the number of items inside it

  constexpr bool operator==(const LayoutItem&) const = default;
};

/// A template laid out flat for the interpreter: items[0, size) is the outer list, which
/// behaves as a group with repeat count 1.
struct TemplateLayout {
  std::string_view text;  // as written
  const LayoutItem* items = nullptr;
  std::uint32_t size = 0;
  const char* chars = nullptr;    // the characters of every literal, one after the other
  bool has_field = false;         // wrapping around only happens in a template with a field item
  std::uint32_t wrap_to = 0;      // index in `items` of the last outer group, or 0 without one
  bool field_after_wrap = false;  // a field item lies at or after `wrap_to`

  constexpr std::string_view literal(const LayoutItem& item) const {
    return {chars + item.text, item.size};
  }
};

/// What the parser makes of a template: the layout's items and characters in storage of its
/// own. Vectors rather than a std::string: clang cannot build g++ 12's std::string in a
/// constant expression, and the fuzz builds use clang.
struct ParsedTemplate {
  std::vector<LayoutItem> items;
  std::vector<char> chars;
  bool has_field = false;
  std::uint32_t wrap_to = 0;
  bool field_after_wrap = false;

  /// The layout over this storage, with `text` (which must outlive it) as written.
  constexpr TemplateLayout layout(std::string_view text) const {
    return {
        text,    items.data(),    static_cast<std::uint32_t>(items.size()), chars.data(), has_field,
        wrap_to, field_after_wrap};
  }
};

namespace template_detail {

/// Throws std::logic_error: "report template \"...\": <what> at character <position + 1>".
[[noreturn]] void malformed(std::string_view text, std::size_t position, const char* what);

// Largest number the notation takes; far beyond any line of the report.
inline constexpr int kMaxNumber = 1000000;

class Parser {
 public:
  constexpr explicit Parser(std::string_view text) : text_(text) {}

  constexpr ParsedTemplate parse() {
    expect('(', "expected '(' at the start");
    // The outer list: its groups are the places a wrap-around may return to.
    parse_list(true);
    if (peek() != '\0')
      fail("text after the closing parenthesis");
    return std::move(out_);
  }

 private:
  using Kind = LayoutItem::Kind;

  static constexpr bool blank(char c) { return c == ' ' || c == '\t'; }
  static constexpr bool digit(char c) { return c >= '0' && c <= '9'; }
  static constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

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

  constexpr void push(const LayoutItem& item) {
    if (item.kind == Kind::kField) {
      out_.has_field = true;
      out_.field_after_wrap = true;
    }
    out_.items.push_back(item);
  }

  // Items up to and including the closing parenthesis of the list.
  constexpr void parse_list(bool outer) {
    if (peek() == ')') {
      ++pos_;
      return;
    }
    for (;;) {
      if (peek() == '/') {
        ++pos_;
        push(LayoutItem{});
        // A line end separates by itself: a comma, another item or the end may follow.
        if (peek() == ')') {
          ++pos_;
          return;
        }
        if (peek() == ',')
          ++pos_;
        if (peek() == ')')
          fail("expected an item after ','");
        continue;
      }
      parse_item(outer);
      const char next = peek();
      if (next == ')') {
        ++pos_;
        return;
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

  constexpr void parse_item(bool outer) {
    LayoutItem item;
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
      item.kind = Kind::kLiteral;
      literal(c, item);
      push(item);
      return;
    case '(': {
      ++pos_;
      item.kind = Kind::kGroup;
      item.repeat = n > 0 ? n : 1;
      const std::size_t at = out_.items.size();
      if (outer) {
        // The last outer group is where a wrap-around returns; only fields from here count.
        out_.wrap_to = static_cast<std::uint32_t>(at);
        out_.field_after_wrap = false;
      }
      push(item);
      parse_list(false);
      out_.items[at].size = static_cast<std::uint32_t>(out_.items.size() - at - 1);
      return;
    }
    case 'X':
      if (n < 0)
        fail("a skip needs its number of columns");
      ++pos_;
      item.kind = Kind::kSkip;
      item.columns = n;
      push(item);
      return;
    case 'T':
      if (n > 0)
        fail("a column item takes no repeat count");
      ++pos_;
      item.kind = Kind::kColumn;
      item.column = positive("a column item needs a column of at least 1");
      push(item);
      return;
    case 'I':
    case 'F':
      ++pos_;
      item.kind = Kind::kField;
      item.field = c;
      item.repeat = n > 0 ? n : 1;
      item.w = positive("a field needs a width of at least 1");
      if (c == 'F') {
        expect('.', "a decimal field needs '.' and its decimals");
        item.d = number();
        if (item.d < 0)
          fail("a decimal field needs its decimals");
      }
      push(item);
      return;
    case '\0':
      fail("missing ')'");
    default:
      if (pos_ == start)
        fail("unknown item");
      fail("a repeat count must stand before a group, a field or X");
    }
  }

  // The literal opened by `delimiter` at pos_, appended to the characters; a doubled delimiter
  // stands for one.
  constexpr void literal(char delimiter, LayoutItem& item) {
    item.text = static_cast<std::uint32_t>(out_.chars.size());
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size())
        fail("unterminated literal");
      const char c = text_[pos_++];
      if (c == delimiter) {
        if (pos_ >= text_.size() || text_[pos_] != delimiter)
          break;
        ++pos_;
      }
      out_.chars.push_back(c);
    }
    item.size = static_cast<std::uint32_t>(out_.chars.size() - item.text);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  ParsedTemplate out_;
};

}  // namespace template_detail

/// Parses a template; throws std::logic_error for a template outside the notation.
constexpr ParsedTemplate parse_template(std::string_view text) {
  return template_detail::Parser(text).parse();
}

/// A template literal as a template argument.
template <std::size_t N>
struct TemplateText {
  char chars[N] = {};
  consteval TemplateText(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      chars[i] = text[i];
  }
};

namespace template_detail {

template <TemplateText Text>
struct Compiled {
  static constexpr std::size_t kLength = sizeof(Text.chars) - 1;
  // The text copied out of the template argument object, so that the layout's text points at
  // storage of this class.
  static constexpr std::array<char, kLength + 1> kText = [] {
    std::array<char, kLength + 1> text{};
    for (std::size_t i = 0; i < kLength; ++i)
      text[i] = Text.chars[i];
    return text;
  }();
  static constexpr std::string_view kView{kText.data(), kLength};
  static constexpr ParsedTemplate parsed() { return parse_template(kView); }
  // The parsed vectors cannot outlive the constant evaluation: their contents are copied into
  // arrays of the sizes a first parse found.
  static constexpr std::size_t kItems = parsed().items.size();
  static constexpr std::size_t kChars = parsed().chars.size();
  struct Storage {
    std::array<LayoutItem, kItems + 1> items{};
    std::array<char, kChars + 1> chars{};
    bool has_field = false;
    std::uint32_t wrap_to = 0;
    bool field_after_wrap = false;
  };
  static constexpr Storage storage = [] {
    const ParsedTemplate p = parsed();
    Storage s{};
    for (std::size_t i = 0; i < kItems; ++i)
      s.items[i] = p.items[i];
    for (std::size_t i = 0; i < kChars; ++i)
      s.chars[i] = p.chars[i];
    s.has_field = p.has_field;
    s.wrap_to = p.wrap_to;
    s.field_after_wrap = p.field_after_wrap;
    return s;
  }();
  static constexpr TemplateLayout layout{kView,
                                         storage.items.data(),
                                         static_cast<std::uint32_t>(kItems),
                                         storage.chars.data(),
                                         storage.has_field,
                                         storage.wrap_to,
                                         storage.field_after_wrap};
};

}  // namespace template_detail

/// The layout of a template constant, parsed when the program is compiled: a malformed one does
/// not compile. One static table per template text.
template <TemplateText Text>
inline constexpr const TemplateLayout& report_template = template_detail::Compiled<Text>::layout;

}  // namespace lf
