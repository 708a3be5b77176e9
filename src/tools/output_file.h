#pragma once
// The output file a user names on a command line (-o): written so that no file is lost or
// changed in kind by it, whatever the name turns out to be.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

/// A file the tool has read, which its output may never name: the path as given ("-" is
/// standard input) and what the messages call it ("case file", "report").
struct InputFile {
  std::string path;
  std::string kind;
};

/// What became of the output.
struct OutputWrite {
  /// Why not every byte was written, as a full message without program prefix:
  /// "the output out.dat is the case file case.m", "cannot write out.dat: Permission denied".
  std::optional<std::string> failure;
  /// One line when an existing file was written in place rather than replaced, and why:
  /// "out.dat has other hard links: written in place, not replaced".
  std::optional<std::string> notice;
};

/// Writes `text` to the file a user named with -o, never destroying what must not be. The
/// caller ignores SIGPIPE and SIGXFSZ first, so that a closed pipe ("Broken pipe") or the file
/// size limit ("File too large") is a failure to report, not a signal to die of.
/// - PATH "-" is standard output.
/// - PATH naming one of `inputs` by any name or link, hard or symbolic, or through a descriptor
///   (same device and inode), is refused and nothing is changed; so is standard output ("-")
///   open on one ("standard output is the case file c.m"). A regular file, a disk, and a pipe
///   or FIFO that was read are kept so: a terminal both read and written holds nothing to lose.
/// - PATH naming one of the process's open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N,
///   /proc/self/fd/N, or a link leading to one) is written through that descriptor, whatever
///   it is open on, as a shell redirection would: at its position, or at the end when it was
///   opened to append. It is never reopened, truncated or replaced.
/// - A symbolic link stays a link: the chain of links is followed (relative targets against the
///   folder of the link that holds them, at most 40 links) to the file it names, which is the
///   one written, and created when the last link dangles.
/// - An existing file that is not a regular file (device, FIFO, socket, directory) is written
///   into as a shell redirection would, never replaced: opened through its links for writing
///   without creation or truncation. A FIFO is opened without waiting, so that one nobody reads
///   fails at once instead of hanging.
/// - An existing regular file that the user may not write (access W_OK), that is immutable or
///   append-only (chattr +i, +a: it may be neither truncated nor replaced), is refused,
///   untouched ("out.dat is append-only: ...").
/// - Otherwise the file is replaced atomically: the text goes to a temporary file beside it
///   (same folder; the old file's owner and group, permission bits and extended attributes, or
///   0666 less the umask for a new file), is synced, and is renamed over it; then the folder is
///   synced. On a failure before the rename the temporary file is removed and the target is
///   untouched; so it is on SIGINT, SIGTERM or SIGHUP, after which the process ends by the
///   signal (one that the process ignores stays ignored).
/// - Where a new file would lose what the old one has (other hard links, an owner, group or
///   extended attribute that a new file cannot be given, a folder that takes no new file or
///   lets no other file replace it), the file is written in place as a shell's `>` does:
///   truncated and written, keeping its inode, and `notice` says so and why. So it is in an
///   append-only or immutable folder, known from the folder's attributes before a temporary
///   file is made (one made in an append-only folder could never be removed); a new file there
///   is created and written directly. A failure then leaves the file partly written, as the
///   shell would. Extended attributes the user cannot read (trusted.*, seen by root alone) are
///   not kept by a replacement.
/// File names in the messages are shown() (escaped and cut, tools/shown.h).
[[nodiscard]] OutputWrite write_output_file(const std::string& path, std::string_view text,
                                            const std::vector<InputFile>& inputs);

/// Removes the writer's temporary file, when one exists: for a process that must end at once
/// (memory refused). Calls only what a signal handler may call.
void remove_temporary_output();

}  // namespace lf
