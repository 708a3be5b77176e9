#pragma once

#include <cstdio>
#include <string_view>

namespace lf {

/// The lines of a pause point's dialogue on standard error.
inline constexpr std::string_view kPauseLine = "PAUSE";
inline constexpr std::string_view kPausePrompt =
    "To resume execution, type go.  Other input will terminate the job.";
inline constexpr std::string_view kResumedLine = "RESUMED";

/// A pause point: writes "PAUSE" and the prompt on standard error, reads up to 3 characters of
/// the operator's answer from `input` (a typed CR LF counts as one end of line) and returns
/// only when they are "go" and an end of line, after writing "RESUMED". Any other answer, the
/// end of the input or a read failure ends the run with the stop (exit status 0).
/// Before blocking, the results channel writes out its buffer so that a run killed while it
/// waits keeps every line written so far.
void pause_point(std::FILE* input = stdin);

/// Reads the 3-character answer of a pause point and tells whether it is "go" and an end of line.
bool answer_is_go(std::FILE* input);

}  // namespace lf
