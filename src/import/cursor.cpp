// The lexical layer of the case reader: blanks, continuations, comments and names, each
// advancing the line count that every message of the reader gives.

#include "import/cursor.h"

#include <algorithm>

namespace lf::importer {

// The language ignores the rest of the line after "...", comment or not.
void Cursor::take_continuation() {
  while (!eof() && peek() != '\n')
    take();
  if (!eof())
    take();
}

// Whether the line around `at`, blanks aside, is `mark`.
bool Cursor::line_holds_only(std::size_t at, std::string_view mark) const {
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
// nest. Anywhere else "%" comments out the rest of the line.
Status Cursor::skip_comment() {
  if (peek(1) != '{' || !line_holds_only(at_, "%{")) {
    while (!eof() && peek() != '\n')
      take();
    return {};
  }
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
      return {};
    if (eof())
      return fault_at(open_line, "'%{' is never closed");
    take();
  }
}

std::string Cursor::name() {
  std::string word;
  if (eof() || !is_letter(peek()))
    return word;
  while (!eof() && is_name_char(peek())) {
    word += peek();
    take();
  }
  return word;
}

}  // namespace lf::importer
