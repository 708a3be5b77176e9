#pragma once
// The ways a run ends. Every room may call these; they sit below the report channels, which
// register the end-of-run clean-up here instead of being called upwards.

#include <source_location>
#include <string_view>

namespace lf {

/// How the program's own lines on standard error open: "loadflow: " for an end of the run it
/// tells in words, and the two lines of a failure report.
inline constexpr std::string_view kMessagePrefix = "loadflow: ";
inline constexpr std::string_view kLocusPrefix = "At line ";
inline constexpr std::string_view kLocusFile = " of file ";
inline constexpr std::string_view kFailurePrefix = "Fatal run-time error: ";

/// Hooks of the report channels: written out before a pause blocks, and at every end of the run.
struct ChannelHooks {
  void (*before_pause)() = nullptr;
  void (*close_all)() = nullptr;
};
void set_channel_hooks(ChannelHooks hooks);
ChannelHooks channel_hooks();

/// Writes one line of text and a line feed to standard error, unbuffered; errors are ignored.
void write_stderr_line(std::string_view text);

/// Ends the process with `status` after the end-of-run clean-up (close_all_channels).
[[noreturn]] void end_run(int status);

/// The stop of a completed run: exit status 0, no message.
[[noreturn]] void stop();

/// The failure report: the locus line naming the failing statement, the channel identifier and
/// its file, then the error line with the reason; exit status 2.
///   At line 41 of file lei.cpp (unit = 1, file = 'ddidaMOX.dat')
///   Fatal run-time error: End of file
[[noreturn]] void failure_report(int unit, std::string_view file_name, std::string_view reason,
                                 std::source_location where = std::source_location::current());

/// The memory failure: the operating system's text for `error_number`, then
/// "Memory allocation failed"; exit status 1.
[[noreturn]] void memory_failure(int error_number);

/// The ends of a run that cannot be set up, each with one line on standard error and exit
/// status 2:
///   "loadflow: cannot open /dev/null for a closed standard stream: <the system's text>"
///   "loadflow: the floating-point environment cannot be fixed: round to nearest with every
///    exception masked"
[[noreturn]] void end_without_standard_stream(int error_number);
[[noreturn]] void end_without_floating_point_environment();

/// Makes a refused allocation end the run through memory_failure.
void install_memory_failure_handler();

}  // namespace lf
