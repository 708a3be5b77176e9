#pragma once
// The report channels: the console (standard output, identifier 6) and the results file
// (identifier 3). A finished report line is handed over with its CR LF terminator; nothing is
// translated. A terminal console is written line by line; a redirected console and the results
// file go through an 8192-byte buffer.

#include <cstddef>
#include <source_location>
#include <string_view>

namespace lf {

inline constexpr int kResultsChannel = 3;
inline constexpr int kConsoleChannel = 6;

/// Size of a channel's stream buffer; a chunk of more than half of it is written directly.
inline constexpr std::size_t kStreamBufferSize = 8192;

/// Connects the console channel to standard output. A closed console (a broken pipe) must not
/// end the process, so SIGPIPE is ignored and the console's write errors are dropped. Also
/// registers the channels' end-of-run hooks. Tests may pass another descriptor.
void connect_console(int fd = 1);

/// Opens the results channel (identifier 3) on `file_name` in the working directory: read and
/// write with creation, falling back to read only and then write only; never truncated here.
/// A failure ends the run with the failure report; so does a file that is the data file
/// `data_file_name` (through any link), before a byte of it is written or cut.
void open_results_channel(const char* file_name, const char* data_file_name = nullptr,
                          std::source_location where = std::source_location::current());

/// Remembers the output statement in progress, which a failure report on the channel names.
void set_statement_locus(std::source_location where);

/// Hands one finished line (without terminator) to channel `id` (6 or 3).
void write_line(int id, std::string_view chars);

/// End of an output statement on channel `id`: the results channel makes its one-time cut of
/// an older, longer file's content.
void end_statement(int id);

/// Writes out the results channel's buffer (before a pause blocks on the operator).
void flush_results_channel();

/// The end-of-run clean-up: writes out every buffer and closes the results file.
void close_all_channels();

/// Returns the channels to their state before connect_console (for tests).
void reset_channels_for_test();

}  // namespace lf
