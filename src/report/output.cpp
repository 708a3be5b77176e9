// The template interpreter: one output statement at a time, walking the parsed template
// (template_walk.h) so that it can stop at a field item and resume at the next value.
#include "report/output.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "report/defect.h"
#include "report/field.h"
#include "report/template.h"
#include "report/template_walk.h"

namespace lf {

namespace {

using Kind = LayoutItem::Kind;

// Room the line in progress starts with; the longest report line has 80 characters.
constexpr std::size_t kLineRoom = 512;
// Room kept past the line's end, so that short runs of blanks are written whole.
constexpr std::size_t kSlack = 8;

// The longest line the console channel takes (the results channel takes more).
constexpr std::int64_t kMaxLineLength = 1073741824;

struct RunningStatement {  // the output statement in progress
  bool active = false;
  int channel = kConsoleChannel;
  TemplateWalk walk;
  std::string room;           // the current line in room[0, length); room only grows
  std::size_t length = 0;     // the furthest column written
  std::int64_t position = 1;  // the write position, a column counted from 1
  std::int64_t pending = 0;   // target column of a move read but not yet carried out; 0: none
};

RunningStatement g_statement;

[[noreturn]] void defect(const std::string& what) {
  // The statement is abandoned, so a later statement starts afresh.
  RunningStatement& s = g_statement;
  const bool named = s.active && &s.walk.layout() != &kFreeForm;
  s.active = false;
  printing_defect("output statement" +
                  (named ? " \"" + std::string(s.walk.layout().text) + "\"" : "") + ": " + what);
}

void end_line() {
  write_line(g_statement.channel, std::string_view(g_statement.room.data(), g_statement.length));
  g_statement.length = 0;
  g_statement.position = 1;
  g_statement.pending = 0;
}

// Carries out the pending move and makes room for `size` characters at the write position,
// which moves past them; blanks fill the columns between the last character on the line and
// the target. Returns where the characters go.
char* make_room(std::size_t size) {
  RunningStatement& s = g_statement;
  if (s.pending != 0) {
    s.position = s.pending;
    s.pending = 0;
  }
  if (s.position - 1 + static_cast<std::int64_t>(size) > kMaxLineLength)
    defect("a line longer than the channel takes");
  const std::size_t start = static_cast<std::size_t>(s.position - 1);
  const std::size_t end = start + size;
  s.position += static_cast<std::int64_t>(size);
  if (end + kSlack > s.room.size())
    s.room.resize(std::max(end + kSlack, 2 * s.room.size()));
  char* const line = s.room.data();
  if (s.length < start) {
    // A short gap takes one fixed-size store: the blanks past the gap fall where the new
    // characters go or past the line's new end, inside the slack.
    const std::size_t gap = start - s.length;
    if (gap <= kSlack)
      std::memset(line + s.length, ' ', kSlack);
    else
      std::memset(line + s.length, ' ', gap);
  }
  s.length = std::max(s.length, end);
  return line + start;
}

// Writes `text` from the write position on.
void place(std::string_view text) {
  std::memcpy(make_room(text.size()), text.data(), text.size());
}

// `count` copies of the literal `text` in a row, as a group holding only that literal writes
// them.
void place_repeated(std::string_view text, int count) {
  if (text.size() == 1) {
    const std::size_t size = static_cast<std::size_t>(std::max(count, 0));
    std::memset(make_room(size), text[0], size);
    return;
  }
  for (int i = 0; i < count; ++i)
    place(text);
}

// What the walk's items do to the line in progress.
struct Printer {
  void literal(std::string_view text) { place(text); }
  void skip(int columns) {
    // Bounded, so that no run of skips can overflow before place() refuses the line.
    RunningStatement& s = g_statement;
    s.pending = std::min(kMaxLineLength + 1, (s.pending != 0 ? s.pending : s.position) + columns);
  }
  void column(int column) { g_statement.pending = column; }
  void line_end() { end_line(); }
  // A group holding only a literal, written in one go.
  bool group(const LayoutItem& group, const LayoutItem* inside) {
    if (group.size != 1 || inside->kind != Kind::kLiteral)
      return false;
    place_repeated(g_statement.walk.layout().literal(*inside), group.repeat);
    return true;
  }
};

// The field item that takes the next value, after the line end owed by a wrap-around.
const LayoutItem& next_field() {
  RunningStatement& s = g_statement;
  if (!s.active)
    defect("a value outside an output statement");
  if (s.walk.at_end())
    defect("a value for a template without field items");
  if (s.walk.wrapped()) {
    if (!s.walk.layout().field_after_wrap)
      defect("no field item after the template's point of return");
    Printer printer;
    s.walk.resume_after_wrap(printer);
  }
  return s.walk.field();
}

// Moves on to the field item after the one just written.
void field_written(const LayoutItem& item) {
  Printer printer;
  g_statement.walk.field_written(item, printer);
}

void start(int id, const TemplateLayout& layout, std::source_location where) {
  RunningStatement& s = g_statement;
  if (s.active)
    defect("begin_output while another statement is open");
  set_statement_locus(where);
  s.active = true;
  s.channel = id;
  s.walk.start(layout);
  s.length = 0;
  if (s.room.size() < kLineRoom)
    s.room.resize(kLineRoom);
  s.position = 1;
  s.pending = 0;
  Printer printer;
  s.walk.advance(printer);
}

}  // namespace

void begin_output(int id, const TemplateLayout& layout, std::source_location where) {
  start(id, layout, where);
}

void begin_output(int id, std::source_location where) {
  start(id, kFreeForm, where);
}

void put_integer(integer value) {
  const LayoutItem& item = next_field();
  if (item.field != 'I')
    defect("an integer value for the decimal field F" + std::to_string(item.w) + "." +
           std::to_string(item.d));
  write_integer_field(value, item.w, make_room(static_cast<std::size_t>(item.w)));
  field_written(item);
}

void put_real(real value) {
  const LayoutItem& item = next_field();
  if (item.field != 'F')
    defect("a real value for the integer field I" + std::to_string(item.w));
  write_decimal_field(value, item.w, item.d, make_room(static_cast<std::size_t>(item.w)));
  field_written(item);
}

void put_complex(Complex value) {
  put_real(value.re);
  put_real(value.im);
}

void end_output() {
  RunningStatement& s = g_statement;
  if (!s.active)
    defect("end_output outside an output statement");
  end_line();
  s.active = false;
  end_statement(s.channel);
}

}  // namespace lf
