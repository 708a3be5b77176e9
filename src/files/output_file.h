#pragma once
// The output file a user names on a command line (-o): written so that no file is lost or
// changed in kind by it, whatever the name turns out to be.

#include <optional>
#include <string>
#include <string_view>

namespace lf {

/// Writes `text` to the file a user named with -o, never destroying what must not be. SIGPIPE
/// and SIGXFSZ are ignored from then on, so that a closed pipe ("Broken pipe") or the file size
/// limit ("File too large") is a failure to report, not a signal to die of.
/// - PATH "-" is standard output.
/// - PATH naming the input itself by any name or link, hard or symbolic (same device and
///   inode), is refused and nothing is changed. An `input_path` of "-" is checked both as
///   standard input and as a file of that name.
/// - A symbolic link stays a link: the chain of links is followed (relative targets against the
///   folder of the link that holds them, at most 40 links) to the file it names, which is the
///   one written, and created when the last link dangles.
/// - An existing file that is not a regular file (device, FIFO, socket, directory) is written
///   into as a shell redirection would, never replaced: opened through its links, as the shell
///   opens it (so /dev/stdout on a pipe is the pipe), for writing without creation or
///   truncation. A FIFO is opened without waiting, so that one nobody reads fails at once
///   instead of hanging.
/// - An existing regular file that the user may not write (access W_OK) is refused, untouched.
/// - Otherwise the file is replaced atomically: the text goes to a temporary file beside it
///   (same folder, the old file's permission bits, or 0666 less the umask for a new file), is
///   synced, and is renamed over it; then the folder is synced. On a failure before the rename
///   the temporary file is removed and the target is untouched. A folder that takes no new
///   file refuses even a file the user may write, with a reason that says so.
/// Returns std::nullopt when every byte is written, else the reason as a full message without
/// program prefix, e.g. "the output out.dat is the case file case.m" or
/// "cannot write out.dat: Permission denied". `input_kind` names the input in the refusal
/// ("case file", "report"): "the output PATH is the INPUT_KIND INPUT_PATH".
[[nodiscard]] std::optional<std::string> write_output_file(const std::string& path,
                                                           std::string_view text,
                                                           const std::string& input_path,
                                                           std::string_view input_kind);

}  // namespace lf
