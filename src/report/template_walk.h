#pragma once
// The walk of a template's items that the interpreter (output.cpp) and its inverse
// (line_reader.cpp) share: an explicit stack of groups, so that the walk can stop at a field item
// and resume at the next value, the group repetitions, the end of the template and the
// wrap-around to the last outer group. What an item does to a line is the user's: the walk
// calls a sink, a template parameter so that its calls inline.
//
// A sink has, for the items that are not fields:
//   void literal(std::string_view text);
//   void skip(int columns);
//   void column(int column);
//   void line_end();
//   bool group(const LayoutItem& group, const LayoutItem* inside);
// group() may write the whole group itself (true: the walk steps past it) or leave it to the
// walk (false).

#include <cstdint>
#include <vector>

#include "report/template.h"

namespace lf {

class TemplateWalk {
 public:
  /// Starts at the first item of `layout`, which must outlive the walk.
  void start(const TemplateLayout& layout) {
    layout_ = &layout;
    stack_.assign(1, Frame{0, layout.size, 0, 1});
    copies_placed_ = 0;
    at_end_ = false;
    wrapped_ = false;
  }

  const TemplateLayout& layout() const { return *layout_; }
  /// The walk has left a template without field items (it does not wrap).
  bool at_end() const { return at_end_; }
  /// The walk has wrapped around: a line end is owed before the next value.
  bool wrapped() const { return wrapped_; }
  /// The field item reached.
  const LayoutItem& field() const { return layout_->items[stack_.back().index]; }

  /// Runs on to the next field item; at the end of the template, turns back to the last outer
  /// group (or the first item) and owes a line end to the next value.
  template <typename Sink>
  void advance(Sink& sink) {
    if (run_to_field(sink))
      return;
    if (!layout_->has_field) {
      at_end_ = true;
      return;
    }
    stack_.assign(1, Frame{0, layout_->size, layout_->wrap_to, 1});
    wrapped_ = true;
  }

  /// Pays the line end owed by a wrap-around and runs on to the field item after the point of
  /// return, which the caller has made sure exists (layout().field_after_wrap).
  template <typename Sink>
  void resume_after_wrap(Sink& sink) {
    wrapped_ = false;
    sink.line_end();
    run_to_field(sink);
  }

  /// Moves on past one field of the field item reached, then to the next field item.
  template <typename Sink>
  void field_written(const LayoutItem& item, Sink& sink) {
    if (++copies_placed_ == item.repeat) {
      copies_placed_ = 0;
      ++stack_.back().index;
    }
    advance(sink);
  }

 private:
  using Kind = LayoutItem::Kind;

  // One item list being executed: items[first, end) of the layout, the item reached, the
  // repetitions still to run.
  struct Frame {
    std::uint32_t first;
    std::uint32_t end;
    std::uint32_t index;
    int repetitions_left;
  };

  // Executes items up to the next field item still to be filled (true), or to the end of the
  // template (false).
  template <typename Sink>
  bool run_to_field(Sink& sink) {
    const LayoutItem* const items = layout_->items;
    for (;;) {
      Frame& frame = stack_.back();
      if (frame.index == frame.end) {
        if (--frame.repetitions_left > 0) {
          frame.index = frame.first;
          continue;
        }
        if (stack_.size() == 1)
          return false;
        const std::uint32_t end = frame.end;
        stack_.pop_back();
        stack_.back().index = end;  // past the group and its items
        continue;
      }
      const LayoutItem& item = items[frame.index];
      switch (item.kind) {
      case Kind::kLiteral:
        sink.literal(layout_->literal(item));
        break;
      case Kind::kSkip:
        sink.skip(item.columns);
        break;
      case Kind::kColumn:
        sink.column(item.column);
        break;
      case Kind::kLineEnd:
        sink.line_end();
        break;
      case Kind::kField:
        return true;
      case Kind::kGroup:
        if (sink.group(item, items + frame.index + 1)) {
          frame.index += 1 + item.size;
          continue;
        }
        stack_.push_back(
            Frame{frame.index + 1, frame.index + 1 + item.size, frame.index + 1, item.repeat});
        continue;  // the group's own index moves on when its frame is popped
      }
      ++frame.index;
    }
  }

  const TemplateLayout* layout_ = nullptr;
  std::vector<Frame> stack_;  // outer list first
  int copies_placed_ = 0;     // fields of the current repeated field item already placed
  bool at_end_ = false;
  bool wrapped_ = false;
};

}  // namespace lf
