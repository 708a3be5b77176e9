// The descriptor plumbing on Windows, through the C run-time's descriptors: closed standard
// streams reopened on NUL, every descriptor in binary mode (the report's own line ends, never
// a carriage return added before a line feed), the open with the program's fallbacks, and a
// write that takes every byte.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "files/move_descriptor.h"
#include "files/posix_file.h"
#include "files/wide_text_windows.h"

namespace lf {

namespace {

// Descriptors for files only: no child process inherits them, and bytes go as they are.
constexpr int kOwnFlags = _O_BINARY | _O_NOINHERIT;

// A name the C run-time refuses with EACCES may be a folder: POSIX says EISDIR, and so do the
// program's messages.
int open_error(const std::wstring& name) {
  const int error = errno;
  if (error == EACCES) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return EISDIR;
  }
  return error;
}

int open_wide(const std::wstring& name, int flags, mode_t new_file_mode) {
  // Windows keeps one permission: writable or read-only.
  const int mode = (new_file_mode & S_IWUSR) != 0 ? _S_IREAD | _S_IWRITE : _S_IREAD;
  return ::_wopen(name.c_str(), flags | kOwnFlags, mode);
}

}  // namespace

void use_binary_standard_streams() {
  // Files opened later by the C run-time take binary mode too, whatever opens them.
  _fmode = _O_BINARY;
  for (int fd = 0; fd <= 2; ++fd)
    static_cast<void>(::_setmode(fd, _O_BINARY));  // a closed stream has no mode to set
}

void ignore_write_signals() {}  // Windows tells a closed pipe or a full disk by the write's error

int open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::_get_osfhandle(fd) != -1)
      continue;
    const int opened = ::_open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (opened < 0)
      return errno;
    if (opened != fd) {
      const int moved = move_descriptor(opened, fd);
      const int error = errno;
      ::_close(opened);
      if (moved < 0)
        return error;
    }
  }
  use_binary_standard_streams();
  return 0;
}

bool same_file(int fd, const char* name) {
  const auto opened = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION a{};
  if (opened == INVALID_HANDLE_VALUE || ::GetFileInformationByHandle(opened, &a) == 0)
    return false;
  // Opened for no access at all: enough to read the identity, and refused by no share mode.
  const HANDLE named = ::CreateFileW(wide_name(name).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION b{};
  const bool read = ::GetFileInformationByHandle(named, &b) != 0;
  ::CloseHandle(named);
  return read && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

OpenedFile open_with_fallbacks(const char* name, mode_t new_file_mode) {
  const std::wstring wide = wide_name(name);
  OpenedFile file;
  file.fd = open_wide(wide, _O_RDWR | _O_CREAT, new_file_mode);
  if (file.fd < 0 && errno == EACCES && open_error(wide) == EACCES) {
    file.access = FileAccess::kReadOnly;
    file.fd = open_wide(wide, _O_RDONLY | _O_CREAT, new_file_mode);
    if (file.fd < 0 && errno == EACCES && open_error(wide) == EACCES) {
      file.access = FileAccess::kWriteOnly;
      file.fd = open_wide(wide, _O_WRONLY | _O_CREAT, new_file_mode);
    }
  }
  if (file.fd < 0)
    file.error = open_error(wide);
  return file;
}

OpenedFile open_for_reading(const char* name, bool create, mode_t new_file_mode) {
  const std::wstring wide = wide_name(name);
  OpenedFile file;
  file.access = FileAccess::kReadOnly;
  file.fd = open_wide(wide, _O_RDONLY | (create ? _O_CREAT : 0), new_file_mode);
  if (file.fd < 0)
    file.error = open_error(wide);
  return file;
}

int write_all(int fd, const char* data, std::size_t size, bool) {
  // No descriptor of the C run-time is non-blocking: there is nothing to wait for.
  while (size > 0) {
    const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
    const int done = ::_write(fd, data, chunk);
    if (done < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (done == 0)
      return EIO;  // a descriptor that takes nothing would loop forever
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

}  // namespace lf
