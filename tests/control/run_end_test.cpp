/*
 * Checks the ways a run can end, each in a death test: the statement runs in a child process,
 * whose exit status and standard error text are then compared. A plain stop gives status 0, a
 * failure report 2 and a memory failure 1. Hooks are set inside the tested statement, so they
 * exist in that child alone and cannot leak into another test.
 */
#include "control/run_end.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace lf {
namespace {

using testing::ExitedWithCode;

// A line number in a death test's pattern: POSIX's extended expressions know [0-9], GoogleTest's
// own simple ones (its Windows build) know \d.
#if GTEST_USES_POSIX_RE
const std::string kNumber = "[0-9]+";
#else
const std::string kNumber = "\\d+";
#endif

void say_closed() {
  write_stderr_line("closed");
}

TEST(StopDeathTest, StatusZeroAndNoText) {
  EXPECT_EXIT(stop(), ExitedWithCode(0), "^$");
}

TEST(StopDeathTest, ClosesTheChannels) {
  // The first hook is null here, so the pattern also requires that ending the run writes nothing
  // in its place.
  EXPECT_EXIT(
      {
        set_channel_hooks({nullptr, &say_closed});
        stop();
      },
      ExitedWithCode(0), "^closed\n$");
}

TEST(FailureReportDeathTest, LocusLineThenErrorLine) {
  EXPECT_EXIT(failure_report(1, "ddidaMOX.dat", "End of file"), ExitedWithCode(2),
              "^At line " + kNumber +
                  " of file run_end_test\\.cpp \\(unit = 1, file = 'ddidaMOX\\.dat'\\)\n"
                  "Fatal run-time error: End of file\n$");
}

TEST(FailureReportDeathTest, NamesTheGivenStatementAndAnEmptyFileName) {
  // Taken on a line of its own and passed in, so the expected line number is known exactly instead
  // of matched by kNumber.
  const auto where = std::source_location::current();
  const std::string line = std::to_string(where.line());
  EXPECT_EXIT(failure_report(3, "", "'dbarnode.res' is a directory", where), ExitedWithCode(2),
              "^At line " + line +
                  " of file run_end_test\\.cpp \\(unit = 3, file = ''\\)\n"
                  "Fatal run-time error: 'dbarnode\\.res' is a directory\n$");
}

TEST(FailureReportDeathTest, ClosesTheChannelsAfterTheReport) {
  // Without a leading ^ the locus line goes unchecked; the order of the last two lines is what
  // counts.
  EXPECT_EXIT(
      {
        set_channel_hooks({nullptr, &say_closed});
        failure_report(3, "dbarnode.res", "No space left on device");
      },
      ExitedWithCode(2), "Fatal run-time error: No space left on device\nclosed\n$");
}

// A clean-up that fails reports itself; the first hook is not run a second time.
void fail_while_closing() {
  failure_report(3, "dbarnode.res", "No space left on device");
}

TEST(FailureReportDeathTest, FailureWhileClosingEndsOnce) {
  // stop() alone would give status 0; the report made inside the hook turns it into 2. The anchors
  // at both ends allow one report only.
  EXPECT_EXIT(
      {
        set_channel_hooks({nullptr, &fail_while_closing});
        stop();
      },
      ExitedWithCode(2),
      "^At line " + kNumber +
          " of file run_end_test\\.cpp \\(unit = 3, file = 'dbarnode\\.res'\\)\n"
          "Fatal run-time error: No space left on device\n$");
}

TEST(MemoryFailureDeathTest, StatusOneAndTwoLines) {
  EXPECT_EXIT(memory_failure(ENOMEM), ExitedWithCode(1),
              "^Operating system error: Cannot allocate memory\nMemory allocation failed\n$");
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator reports a huge request itself instead of refusing it.
TEST(MemoryFailureDeathTest, RefusedAllocationEndsTheRun) {
  // 2^62 bytes is still below the vector's max_size, so reserve asks the allocator instead of
  // throwing length_error.
  EXPECT_EXIT(
      {
        install_memory_failure_handler();
        std::vector<std::byte> huge;
        huge.reserve(std::size_t{1} << 62);
      },
      ExitedWithCode(1), "Memory allocation failed\n$");
}
#endif

}  // namespace
}  // namespace lf
