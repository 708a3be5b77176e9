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
// The parser is constexpr, so a template constant is parsed when the program is compiled,
// into a flat layout of static storage that the interpreter walks:
//   constexpr const TemplateLayout& kRow = report_template<"(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)">;
//   static_assert(template_is_well_formed(kRow.text));

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

/// The characters of a parsed template or literal. A vector rather than a std::string: clang
/// cannot build g++ 12's std::string in a constant expression, and the fuzz builds use clang.
struct TemplateChars : std::vector<char> {
  constexpr TemplateChars() = default;
  constexpr TemplateChars(std::string_view s) : std::vector<char>(s.begin(), s.end()) {}
  TemplateChars(const std::string& s) : TemplateChars(std::string_view(s)) {}
  TemplateChars(const char* s) : TemplateChars(std::string_view(s)) {}
  constexpr TemplateChars& operator+=(char c) {
    push_back(c);
    return *this;
  }
  constexpr std::string_view view() const { return {data(), size()}; }
  constexpr bool operator==(const TemplateChars&) const = default;
};

/// One item of a parsed template.
struct TemplateItem {
  enum class Kind : unsigned char { kLiteral, kSkip, kColumn, kLineEnd, kField, kGroup };
  Kind kind = Kind::kLineEnd;
  TemplateChars text;               // kLiteral: its characters, doubled delimiters reduced to one
  int repeat = 1;                   // kField, kGroup: repeat count
  int columns = 0;                  // kSkip: columns skipped
  int column = 0;                   // kColumn: the column moved to, counted from 1
  char field = 'F';                 // kField: 'I' or 'F'
  int w = 0;                        // kField: width
  int d = 0;                        // kField 'F': decimals
  std::vector<TemplateItem> items;  // kGroup: its item list

  constexpr bool operator==(const TemplateItem&) const = default;
};

/// A parsed template: the outer item list, which behaves as a group with repeat count 1.
struct Template {
  TemplateChars text;  // as written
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
    // Character by character: some compiler modes (sanitizers) refuse the null test that a
    // string's assign makes on a pointer to static storage in a constant expression.
    for (const char c : text_)
      result.text += c;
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
      item.repeat = n > 0 ? n : 1;
      item.items = parse_list();
      return item;
    case 'X':
      if (n < 0)
        fail("a skip needs its number of columns");
      ++pos_;
      item.kind = TemplateItem::Kind::kSkip;
      item.columns = n;
      return item;
    case 'T':
      if (n > 0)
        fail("a column item takes no repeat count");
      ++pos_;
      item.kind = TemplateItem::Kind::kColumn;
      item.column = positive("a column item needs a column of at least 1");
      return item;
    case 'I':
    case 'F':
      ++pos_;
      item.kind = TemplateItem::Kind::kField;
      item.field = c;
      item.repeat = n > 0 ? n : 1;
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
  constexpr TemplateChars literal(char delimiter) {
    TemplateChars text;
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

/// One item of a flat layout: a group is followed by the items inside it, nested ones included.
struct LayoutItem {
  TemplateItem::Kind kind = TemplateItem::Kind::kLineEnd;
  char field = 'F';        // kField: 'I' or 'F'
  int repeat = 1;          // as in TemplateItem
  int columns = 0;         // as in TemplateItem
  int column = 0;          // as in TemplateItem
  int w = 0;               // kField: width
  int d = 0;               // kField 'F': decimals
  std::uint32_t text = 0;  // kLiteral: its first character in the layout's characters
  std::uint32_t size = 0;  // kLiteral: its length; kGroup: the number of items inside it

  constexpr bool operator==(const LayoutItem&) const = default;
};

/// A template laid out flat for the interpreter: items[0, size) is the outer list.
struct TemplateLayout {
  std::string_view text;  // as written
  const LayoutItem* items = nullptr;
  std::uint32_t size = 0;
  const char* chars = nullptr;    // the characters of every literal, one after the other
  bool has_field = false;         // as in Template
  std::uint32_t wrap_to = 0;      // index in `items` of the last outer group, or 0 without one
  bool field_after_wrap = false;  // a field item lies at or after `wrap_to`

  constexpr std::string_view literal(const LayoutItem& item) const {
    return {chars + item.text, item.size};
  }
};

namespace template_detail {

// Items of the flat layout of `items`, nested ones included.
constexpr std::size_t flat_size(const std::vector<TemplateItem>& items) {
  std::size_t size = 0;
  for (const TemplateItem& item : items)
    size += 1 + (item.kind == TemplateItem::Kind::kGroup ? flat_size(item.items) : 0);
  return size;
}

// Characters of all the literals in `items`.
constexpr std::size_t literal_size(const std::vector<TemplateItem>& items) {
  std::size_t size = 0;
  for (const TemplateItem& item : items)
    size += item.kind == TemplateItem::Kind::kGroup ? literal_size(item.items) : item.text.size();
  return size;
}

constexpr void flatten(const std::vector<TemplateItem>& list, LayoutItem* items, std::size_t& n,
                       char* chars, std::size_t& nc);

// Appends the flat layout of `item` at items[n] and its literal at chars[nc].
constexpr void flatten_item(const TemplateItem& item, LayoutItem* items, std::size_t& n,
                            char* chars, std::size_t& nc) {
  LayoutItem& flat = items[n++];
  flat.kind = item.kind;
  flat.field = item.field;
  flat.repeat = item.repeat;
  flat.columns = item.columns;
  flat.column = item.column;
  flat.w = item.w;
  flat.d = item.d;
  if (item.kind == TemplateItem::Kind::kLiteral) {
    flat.text = static_cast<std::uint32_t>(nc);
    flat.size = static_cast<std::uint32_t>(item.text.size());
    for (const char c : item.text)
      chars[nc++] = c;
  } else if (item.kind == TemplateItem::Kind::kGroup) {
    const std::size_t first = n;
    flatten(item.items, items, n, chars, nc);
    flat.size = static_cast<std::uint32_t>(n - first);
  }
}

constexpr void flatten(const std::vector<TemplateItem>& list, LayoutItem* items, std::size_t& n,
                       char* chars, std::size_t& nc) {
  for (const TemplateItem& item : list)
    flatten_item(item, items, n, chars, nc);
}

// Lays `tree` out into items (flat_size entries) and chars (literal_size entries); fills in
// everything of `layout` but its text and storage.
constexpr void lay_out(const Template& tree, LayoutItem* items, char* chars,
                       TemplateLayout& layout) {
  std::size_t n = 0, nc = 0, wrap_to = 0;
  for (std::size_t i = 0; i < tree.items.size(); ++i) {
    if (i == tree.wrap_to)
      wrap_to = n;
    flatten_item(tree.items[i], items, n, chars, nc);
  }
  layout.size = static_cast<std::uint32_t>(n);
  layout.has_field = tree.has_field;
  layout.wrap_to = static_cast<std::uint32_t>(wrap_to);
  layout.field_after_wrap = tree.field_after_wrap;
}

}  // namespace template_detail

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
  static constexpr Template tree() {
    return parse_template(std::string_view(kText.data(), kLength));
  }
  static constexpr std::size_t kItems = flat_size(tree().items);
  static constexpr std::size_t kChars = literal_size(tree().items);
  struct Storage {
    std::array<LayoutItem, kItems + 1> items{};
    std::array<char, kChars + 1> chars{};
    TemplateLayout shape{};
  };
  static constexpr Storage storage = [] {
    Storage s{};
    lay_out(tree(), s.items.data(), s.chars.data(), s.shape);
    return s;
  }();
  static constexpr TemplateLayout layout{std::string_view(kText.data(), kLength),
                                         storage.items.data(),
                                         storage.shape.size,
                                         storage.chars.data(),
                                         storage.shape.has_field,
                                         storage.shape.wrap_to,
                                         storage.shape.field_after_wrap};
};

}  // namespace template_detail

/// The layout of a template constant, parsed when the program is compiled: a malformed one does
/// not compile. One static table per template text.
template <TemplateText Text>
inline constexpr const TemplateLayout& report_template = template_detail::Compiled<Text>::layout;

/// A template parsed at run time together with the storage of its layout.
struct RunTimeTemplate {
  std::string text;
  std::vector<LayoutItem> items;
  std::string chars;
  TemplateLayout layout;
};

/// Parses `text` into `out` (its storage reused); throws std::logic_error for a template outside
/// the notation, leaving `out` as it was.
void parse_at_run_time(std::string_view text, RunTimeTemplate& out);

}  // namespace lf
