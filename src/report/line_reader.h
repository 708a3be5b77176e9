#pragma once
// The renderer's inverse: the lines of one output statement read back with the template that
// printed them. A LineReader walks the template as the interpreter does (literals, skips,
// column moves, line ends, fields, the wrap-around to the last outer group) for a statement of
// a given number of values, and holds each line it reads against the line that walk lays out:
// every literal column as written, every column the statement leaves blank blank, nothing past
// the line's end, and each field spelt as the field renderer spells it: right-justified digits
// with exactly d decimals, a zero before the point unless the field has no room for it, "NaN",
// "+Inf" or "+Infinity" (and "-..."), w asterisks for a value too wide. Leading zeros and
// either spelling of an infinity in any width are taken too, as a hand-edited report may have
// them.
//
// A line may have lost its trailing blanks (the columns past its end read as blanks), and its
// line end is not part of it.
//   LineReader r(report_template<"(t5,i3,2x,f10.5,2x,f8.3)">);
//   r.read("      1     1.06000     0.000")  -> values 1, 1.06, 0, departure 0
//   r.read("      1     1.0600      0.000")  -> departure 10 (the field spelt with 4 decimals)

#include <cstdint>
#include <string_view>
#include <vector>

#include "report/template.h"
#include "report/template_walk.h"

namespace lf {

/// One field of a line read back.
struct ReadField {
  char field = 'F';        // 'I' or 'F'
  int column = 0;          // its first column, counted from 1
  int w = 0, d = 0;        // width and decimals, as the template gives them
  bool asterisks = false;  // printed as w asterisks: the value was too wide, and is not known
  double value = 0;        // otherwise the printed decimal text as the nearest double
};

/// What one line gives.
struct LineRead {
  /// The fields of the line, left to right; up to the departure when the line departs.
  std::vector<ReadField> fields;
  /// 0 when the line follows the layout, else the first column (from 1) where it departs.
  int departure = 0;
  /// What the layout has at the departure column.
  enum class At : unsigned char { kNothing, kLiteral, kBlank, kField, kPastEnd } at = At::kNothing;
  /// The length of the line the layout gives (the furthest column it writes).
  int length = 0;

  bool follows() const { return departure == 0; }
};

/// Reads the lines of one output statement, first to last.
class LineReader {
 public:
  /// A statement with `values` values (a complex value counts two); -1 for as many as the
  /// template's field items take in one pass, without a wrap-around.
  explicit LineReader(const TemplateLayout& layout, int values = -1);

  /// Starts another statement of the same template; with as many values as the last, the
  /// lines laid out for it are read again.
  void restart(int values = -1);

  /// Whether every line of the statement has been read.
  bool done() const;

  /// Reads the statement's next line; a line past its last departs at column 1.
  LineRead read(std::string_view line);
  /// The same into `out`, whose storage is kept.
  void read(std::string_view line, LineRead& out);

 private:
  // One column of the line being laid out: blank, a literal's character, or a field's.
  static constexpr int kBlank = -1, kLiteral = -2;
  struct Line {
    std::vector<int> owner;  // kBlank, kLiteral or the index of the field in `fields`
    std::vector<char> chars;
    std::vector<ReadField> fields;
  };

  struct Sink;  // what the walk's items do to the line being laid out

  void place_field(const LayoutItem& item);
  std::size_t make_room(std::size_t size);
  void end_line();
  static void clear(Line& line);
  bool lay_out_next();

  const TemplateLayout& layout_;
  int values_left_;
  TemplateWalk walk_;
  bool ended_ = false;
  std::int64_t position_ = 1;
  std::int64_t pending_ = 0;
  Line line_;  // the line being laid out
  // The statement's lines are ready_[0, ready_count_), laid out when it starts, for a
  // statement of laid_out_ values (-1: none yet); those before next_one_ have been read.
  std::vector<Line> ready_;
  std::size_t ready_count_ = 0;
  std::size_t next_one_ = 0;
  int laid_out_ = -1;
};

/// Reads one field's w characters as the field renderer spells them; false otherwise.
bool read_field(std::string_view text, char field, int d, ReadField& out);

}  // namespace lf
