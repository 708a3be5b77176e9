#pragma once
// Output statements: begin_output with a channel and a report template, one value call per
// value, end_output. The template interpreter lays out the lines and hands each finished line
// to the channel.

#include <cstdint>
#include <source_location>
#include <string_view>

#include "network/complex.h"
#include "network/numeric.h"
#include "report/channel.h"
#include "report/template.h"

namespace lf {

/// Starts an output statement on channel `id` (kConsoleChannel or kResultsChannel) with the
/// given report template, laid out when the program was compiled (report_template<"...">), and
/// executes the template up to its first field item. `where` names the statement in a failure
/// report of the channel.
void begin_output(int id, const TemplateLayout& layout,
                  std::source_location where = std::source_location::current());

/// The free-form statement's layout: no items, so that its statement writes one empty line.
inline constexpr TemplateLayout kFreeForm{};

/// Starts the free-form output statement, which writes one empty line at end_output.
void begin_output(int id, std::source_location where = std::source_location::current());

/// Places one value in the next field item and executes the template up to the following one.
void put_integer(integer value);
void put_real(real value);
/// A complex value is two real values: its real part, then its imaginary part.
void put_complex(Complex value);

/// Ends the statement: the current line is ended, then the channel ends the statement.
void end_output();

/// A report template with the place of the statement that prints it, so that a failure report
/// names the printing routine's line rather than this header's.
struct Statement {
  const TemplateLayout& layout;
  std::source_location where;
  Statement(const TemplateLayout& l, std::source_location w = std::source_location::current())
      : layout(l), where(w) {}
};

inline void put_value(integer value) {
  put_integer(value);
}
inline void put_value(real value) {
  put_real(value);
}
inline void put_value(Complex value) {
  put_complex(value);
}

/// One whole output statement on channel `id` with the given values.
template <typename... Values>
void print_statement(int id, const Statement& statement, Values... values) {
  begin_output(id, statement.layout, statement.where);
  (put_value(values), ...);
  end_output();
}

/// The same statement on the console channel, then on the results channel.
template <typename... Values>
void print_on_both(const Statement& statement, Values... values) {
  print_statement(kConsoleChannel, statement, values...);
  print_statement(kResultsChannel, statement, values...);
}

}  // namespace lf
