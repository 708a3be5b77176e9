#pragma once
// A position in the text of a case file, shared by the statement reader and the expression
// evaluator: the line count, blanks, "..." continuations and comments, and the fault
// (tools/result.h) that ends the read at a line.

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/result.h"
#include "tools/shown.h"  // shown(), clipped(): the case's text as a message quotes it

namespace lf::importer {

inline bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
inline bool is_name_char(char c) {
  return is_letter(c) || is_digit(c) || c == '_';
}

class Cursor {
 public:
  explicit Cursor(std::string_view text) : s_(text) {}

  bool eof() const { return at_ >= s_.size(); }
  char peek(std::size_t k = 0) const { return at_ + k < s_.size() ? s_[at_ + k] : '\0'; }
  void take() {
    if (s_[at_] == '\n')
      ++line_;
    ++at_;
  }
  /// Moves past `n` bytes that hold no line end.
  void take_within_line(std::size_t n) { at_ += n; }
  int line() const { return line_; }
  std::size_t at() const { return at_; }
  /// The text from `from` to the cursor.
  std::string_view since(std::size_t from) const { return s_.substr(from, at_ - from); }
  /// The text from the cursor to the end.
  std::string_view rest() const { return s_.substr(at_); }
  /// The text from `from` to `to`.
  std::string_view between(std::size_t from, std::size_t to) const {
    return s_.substr(from, to - from);
  }

  /// A fault at the cursor's line.
  Fault fault(std::string text) const { return fault_at(line_, std::move(text)); }

  bool at_continuation() const { return s_.substr(at_, 3) == "..."; }
  /// "..." makes the rest of the line a comment and joins the next line to this one.
  void take_continuation();
  /// From '%' to the end of the line, or a whole "%{" ... "%}" block (the line end after it
  /// is left).
  Status skip_comment();
  /// Blanks inside a statement, continuations included; whether there were any. A CR is a
  /// blank: a CR LF line end then ends the line at its LF. (A CR alone was made an LF before the
  /// read began.) Inline: every token of a matrix of a million rows passes here.
  bool skip_blanks() {
    bool any = false;
    while (at_ < s_.size()) {
      const char c = s_[at_];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++at_;
      } else if (c == '.' && at_continuation()) {
        take_continuation();
      } else {
        break;
      }
      any = true;
    }
    return any;
  }
  /// A name (a letter, then letters, digits and '_'), or "" when none starts here.
  std::string name();

  /// A bracketed list at its '[': items separated by blanks or commas, on one line (joined by
  /// continuations), "[a, b c]". `read_item` reads one item at the cursor. A list the line
  /// ends first is "WHAT is never closed", at `line`. `read_item` gives a Status.
  template <class ReadItem>
  Status bracketed_list(int line, const std::string& what, ReadItem read_item) {
    take();  // '['
    while (true) {
      skip_blanks();
      if (peek() == ',') {
        take();
      } else if (peek() == ']') {
        take();
        return {};
      } else if (eof() || peek() == '\n') {
        return fault_at(line, what + " is never closed");
      } else {
        LF_TRY(read_item());
      }
    }
  }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
  int line_ = 1;

  bool line_holds_only(std::size_t at, std::string_view mark) const;
};

}  // namespace lf::importer
