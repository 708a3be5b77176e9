#pragma once
// A thin layer over the system calls that the channels and the tools share: the open with its
// fallbacks, the reason texts of a failed open, and a write that takes every byte. Its bodies
// are posix_file_posix.cpp and posix_file_windows.cpp (descriptors of the C run-time there).

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace lf {

enum class FileAccess { kReadWrite, kReadOnly, kWriteOnly };

/// The descriptor (or -1 and the errno value of the last attempt) and the access obtained.
struct OpenedFile {
  int fd = -1;
  int error = 0;
  FileAccess access = FileAccess::kReadWrite;
};

/// Opens /dev/null (NUL on Windows) on each of descriptors 0, 1 and 2 that is closed (0 for
/// reading, 1 and 2 for writing), so that no file opened later can take a standard stream's
/// place; on Windows the three then carry bytes as they are (use_binary_standard_streams).
/// Returns 0, or the errno value of a refused open.
[[nodiscard]] int open_closed_standard_streams();

/// Standard input, output and error carry bytes as they are, without translation of line ends
/// (Windows' C run-time adds a carriage return before every line feed unless told so). The
/// program's own start does this in open_closed_standard_streams.
void use_binary_standard_streams();

/// A write to a closed pipe or beyond the file-size limit (ulimit -f) fails with an error
/// (EPIPE, EFBIG) to report instead of ending the process by a signal. Nothing to do where no
/// signal tells of them (Windows).
void ignore_write_signals();

/// Whether the open `fd` and the file that `name` names (links followed) are one file: same
/// device and inode (volume serial number and file index on Windows). False when `name` does
/// not exist.
[[nodiscard]] bool same_file(int fd, const char* name);

/// Opens `name` with creation and without truncation: for reading and writing; when that is
/// refused (access denied, read-only file system), for reading only; when that is refused for
/// access, for writing only. A created file gets `new_file_mode` (less the umask).
[[nodiscard]] OpenedFile open_with_fallbacks(const char* name, mode_t new_file_mode);

/// Opens `name` for reading only, its bytes as they are; with `create`, a missing file is
/// created empty with `new_file_mode`. The descriptor, or -1 and the errno value.
[[nodiscard]] OpenedFile open_for_reading(const char* name, bool create = false,
                                          mode_t new_file_mode = 0);

/// The reason text of a failed open:
///   EACCES -> "Permission denied trying to open file 'x'"   EISDIR -> "'x' is a directory"
///   ENOENT -> "File 'x' does not exist" when `name_missing_file`, else the system's text
///   anything else -> the operating system's text for the error
[[nodiscard]] std::string open_failure_reason(int error_number, std::string_view name,
                                              bool name_missing_file);

/// Writes all `size` bytes, retrying interrupted and partial writes. Returns 0, or the errno
/// value of the refused write (EIO for a descriptor that takes nothing). With `wait_when_full`,
/// a descriptor left non-blocking by whoever opened it is waited for (poll) instead of refused.
[[nodiscard]] int write_all(int fd, const char* data, std::size_t size,
                            bool wait_when_full = false);

}  // namespace lf
