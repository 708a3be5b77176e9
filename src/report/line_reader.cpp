// The renderer's inverse: the interpreter's walk of the template (template_walk.h) laid out as
// the columns each line's items take, and each read line held against them.
#include "report/line_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "network/decimal_double.h"

namespace lf {

namespace {

using Kind = LayoutItem::Kind;

// The fields of items[first, end) in one pass, repeats and groups counted.
int fields_in(const TemplateLayout& layout, std::uint32_t first, std::uint32_t end) {
  int count = 0;
  for (std::uint32_t i = first; i < end; ++i) {
    const LayoutItem& item = layout.items[i];
    if (item.kind == Kind::kField) {
      count += item.repeat;
    } else if (item.kind == Kind::kGroup) {
      count += item.repeat * fields_in(layout, i + 1, i + 1 + item.size);
      i += item.size;
    }
  }
  return count;
}

bool digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool read_field(std::string_view text, char field, int d, ReadField& out) {
  out.asterisks = text.find_first_not_of('*') == std::string_view::npos;
  if (out.asterisks)
    return true;
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos)
    return false;
  const std::string_view t = text.substr(start);
  if (field == 'F') {
    if (t == "NaN") {
      out.value = std::numeric_limits<double>::quiet_NaN();
      return true;
    }
    // The renderer's spelling depends on the width; either is taken.
    if (t == "+Inf" || t == "+Infinity" || t == "-Inf" || t == "-Infinity") {
      out.value = t[0] == '-' ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
      return true;
    }
  }
  const bool negative = t[0] == '-';
  std::size_t at = negative ? 1 : 0;
  const std::size_t whole = at;
  while (at < t.size() && digit(t[at]))
    ++at;
  const std::size_t whole_digits = at - whole;
  // Leading zeros, and a minus sign on a zero, are taken as a hand-edited report may have them.
  if (field == 'I') {
    if (whole_digits == 0 || at != t.size())
      return false;
  } else {
    if (at >= t.size() || t[at] != '.')
      return false;
    const std::size_t point = ++at;
    while (at < t.size() && digit(t[at]))
      ++at;
    if (at != t.size() || at - point != static_cast<std::size_t>(d))
      return false;
    // No digit before the point only where the field has no room for the zero.
    if (whole_digits == 0 && (start > 0 || d == 0))
      return false;
  }
  // The decimal text as the nearest double: what the report prints, not the float behind it.
  out.value = nearest_double(t.substr(whole));
  if (negative)
    out.value = -out.value;
  return true;
}

struct LineReader::Sink {
  LineReader& r;

  void literal(std::string_view text) {
    const std::size_t at = r.make_room(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      r.line_.owner[at + i] = kLiteral;
      r.line_.chars[at + i] = text[i];
    }
  }
  void skip(int columns) { r.pending_ = (r.pending_ != 0 ? r.pending_ : r.position_) + columns; }
  void column(int column) { r.pending_ = column; }
  void line_end() { r.end_line(); }
  bool group(const LayoutItem&, const LayoutItem*) { return false; }
};

LineReader::LineReader(const TemplateLayout& layout, int values) : layout_(layout) {
  restart(values);
}

void LineReader::restart(int values) {
  const int count = values >= 0 ? values : fields_in(layout_, 0, layout_.size);
  next_one_ = 0;
  // The same template with as many values lays out the same lines.
  if (laid_out_ == count)
    return;
  values_left_ = count;
  walk_.start(layout_);
  ended_ = false;
  position_ = 1;
  pending_ = 0;
  clear(line_);
  ready_count_ = 0;
  Sink sink{*this};
  walk_.advance(sink);
  while (lay_out_next()) {
  }
  laid_out_ = count;
}

std::size_t LineReader::make_room(std::size_t size) {
  if (pending_ != 0) {
    position_ = pending_;
    pending_ = 0;
  }
  const std::size_t start = static_cast<std::size_t>(position_ - 1);
  position_ += static_cast<std::int64_t>(size);
  if (line_.owner.size() < start + size) {
    line_.owner.resize(start + size, kBlank);
    line_.chars.resize(start + size, ' ');
  }
  return start;
}

void LineReader::place_field(const LayoutItem& item) {
  const std::size_t at = make_room(static_cast<std::size_t>(item.w));
  const int index = static_cast<int>(line_.fields.size());
  std::fill_n(line_.owner.begin() + static_cast<std::ptrdiff_t>(at), item.w, index);
  ReadField f;
  f.field = item.field;
  f.column = static_cast<int>(at) + 1;
  f.w = item.w;
  f.d = item.d;
  line_.fields.push_back(f);
}

void LineReader::clear(Line& line) {
  line.owner.clear();
  line.chars.clear();
  line.fields.clear();
}

void LineReader::end_line() {
  if (ready_count_ == ready_.size())
    ready_.emplace_back();
  // The finished line changes places with the storage of a line read before.
  std::swap(line_, ready_[ready_count_++]);
  clear(line_);
  position_ = 1;
  pending_ = 0;
}

// Places the next value, or ends the statement after the last: false once it has ended.
bool LineReader::lay_out_next() {
  if (ended_)
    return false;
  if (values_left_ > 0 && !walk_.at_end() && !(walk_.wrapped() && !layout_.field_after_wrap)) {
    Sink sink{*this};
    if (walk_.wrapped())
      walk_.resume_after_wrap(sink);
    const LayoutItem& item = walk_.field();
    place_field(item);
    walk_.field_written(item, sink);
    --values_left_;
    return true;
  }
  end_line();
  ended_ = true;
  return true;
}

bool LineReader::done() const {
  return next_one_ == ready_count_;
}

LineRead LineReader::read(std::string_view text) {
  LineRead out;
  read(text, out);
  return out;
}

void LineReader::read(std::string_view text, LineRead& out) {
  out.fields.clear();
  out.departure = 0;
  out.at = LineRead::At::kNothing;
  out.length = 0;
  if (done()) {
    out.departure = 1;
    out.at = LineRead::At::kPastEnd;
    return;
  }
  const Line& line = ready_[next_one_++];
  out.length = static_cast<int>(line.owner.size());
  const std::size_t length = line.owner.size();
  const std::size_t end = std::max(text.size(), length);
  const auto at = [&](std::size_t c) { return c < text.size() ? text[c] : ' '; };
  const auto depart = [&](std::size_t c, LineRead::At where) {
    out.departure = static_cast<int>(c) + 1;
    out.at = where;
  };
  for (std::size_t c = 0; c < end;) {
    const char ch = at(c);
    if (c >= length) {
      if (ch != ' ')
        return depart(c, LineRead::At::kPastEnd);
      ++c;
      continue;
    }
    const int owner = line.owner[c];
    if (owner == kBlank || owner == kLiteral) {
      const char want = owner == kBlank ? ' ' : line.chars[c];
      if (ch != want)
        return depart(c, owner == kBlank ? LineRead::At::kBlank : LineRead::At::kLiteral);
      ++c;
      continue;
    }
    ReadField f = line.fields[static_cast<std::size_t>(owner)];
    const std::size_t w = static_cast<std::size_t>(f.w);
    const std::string_view field = c + w <= text.size() ? text.substr(c, w) : std::string_view();
    if (field.empty()) {
      // Cut by the end of the text: the missing columns read as blanks.
      std::string padded(w, ' ');
      for (std::size_t i = 0; i < w; ++i)
        padded[i] = at(c + i);
      if (!read_field(padded, f.field, f.d, f))
        return depart(c, LineRead::At::kField);
    } else if (!read_field(field, f.field, f.d, f)) {
      return depart(c, LineRead::At::kField);
    }
    out.fields.push_back(f);
    c += w;
  }
}

}  // namespace lf
