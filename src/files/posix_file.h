#pragma once
// A thin layer over the POSIX calls that the channels share: the open with its fallbacks, the
// reason texts of a failed open, and a write that takes every byte.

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

/// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (0 for reading, 1 and 2 for
/// writing), so that no file opened later can take a standard stream's place. Returns 0, or the
/// errno value of a refused open.
[[nodiscard]] int open_closed_standard_streams();

/// Whether the open `fd` and the file that `name` names (links followed) are one file: same
/// device and inode. False when `name` does not exist.
[[nodiscard]] bool same_file(int fd, const char* name);

/// Opens `name` with creation and without truncation: for reading and writing; when that is
/// refused (access denied, read-only file system), for reading only; when that is refused for
/// access, for writing only. A created file gets `new_file_mode` (less the umask).
[[nodiscard]] OpenedFile open_with_fallbacks(const char* name, mode_t new_file_mode);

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
