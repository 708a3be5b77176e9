#include "control/iteration_end.h"

#include <cstdarg>
#include <cstdio>

#include "control/message_value.h"
#include "control/run_end.h"
#include "control/run_status.h"

namespace lf {

namespace {

// Every message fits: the longest is about 160 characters with the widest %d and %.6E texts.
constexpr int kMessageCapacity = 256;

// Writes the message that `format` makes of the values and ends the run with exit status 3.
[[noreturn, gnu::format(printf, 1, 2)]] void end_with(const char* format, ...) {
  char message[kMessageCapacity];
  std::va_list values;
  va_start(values, format);
  const int length = std::vsnprintf(message, sizeof message, format, values);
  va_end(values);
  // A message that did not fit would be cut, never overrun.
  if (length < 0 || length >= kMessageCapacity)
    write_stderr_line("loadflow: the iteration ended without a solution");
  else
    write_stderr_line(message);
  end_run(kExitNoConvergence);
}

// The messages; each opens with kIterationPrefix, by which loadflow-export tells them.
constexpr char kNegativeTolerance[] =
    "loadflow: the iteration was not started: the tolerance %s is negative, and no "
    "convergence measure can meet it";
constexpr char kNoConvergenceMessage[] =
    "loadflow: the iteration did not converge: %d sweeps made, the last convergence measure "
    "%s is still greater than the tolerance %s";
// The numbers are written as %.6E (%.6e for a NaN tolerance, which reads "nan" or "-nan", as
// the data file may spell it) by exponent_text, the same on every C library.
constexpr char kNanTolerance[] =
    "loadflow: the iteration was not started: the tolerance %s is not a number, and no "
    "convergence measure can meet it";
constexpr char kBreakdown[] =
    "loadflow: the iteration broke down: sweep %d left bus %d without a finite voltage";

static_assert(std::string_view(kNegativeTolerance).starts_with(kIterationPrefix));
static_assert(std::string_view(kNoConvergenceMessage).starts_with(kIterationPrefix));
static_assert(std::string_view(kNoConvergenceMessage)
                  .substr(kIterationPrefix.size())
                  .starts_with(kNoConvergence));
static_assert(std::string_view(kNanTolerance).starts_with(kIterationPrefix));
static_assert(std::string_view(kBreakdown).starts_with(kIterationPrefix));

}  // namespace

void end_negative_tolerance(float tol) {
  end_with(kNegativeTolerance, exponent_text(tol, true).c_str());
}

void end_no_convergence(int sweeps, float err, float tol) {
  end_with(kNoConvergenceMessage, sweeps, exponent_text(err, true).c_str(),
           exponent_text(tol, true).c_str());
}

void end_nan_tolerance(float tol) {
  end_with(kNanTolerance, exponent_text(tol, false).c_str());
}

void end_breakdown(int sweep, int bus) {
  end_with(kBreakdown, sweep, bus);
}

}  // namespace lf
