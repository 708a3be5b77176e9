// The -o writer on Windows: standard output written through; a device, a pipe or a console
// written into; a regular file replaced through a temporary file beside it (ReplaceFileW, which
// keeps the old file's attributes and access list, or MoveFileExW for a new one, both with
// write-through), or written in place where a replacement would lose something; the refusals
// that keep the inputs and read-only files.

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/posix_file.h"
#include "files/wide_text_windows.h"
#include "tools/output_file.h"
#include "tools/shown.h"

namespace lf {

namespace {

std::string cannot_write(const std::string& path, std::string_view reason) {
  return "cannot write " + shown(path) + ": " + std::string(reason);
}

OutputWrite failed(std::string why) {
  return {std::move(why), std::nullopt};
}

// The reason text of a Windows error, in the words the POSIX build uses for the same failure.
std::string reason_of(DWORD error) {
  switch (error) {
  case ERROR_ACCESS_DENIED:
  case ERROR_WRITE_PROTECT:
    return std::strerror(EACCES);
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_NETPATH:
    return std::strerror(ENOENT);
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return std::strerror(ENOSPC);
  case ERROR_BROKEN_PIPE:
  case ERROR_NO_DATA:
    return std::strerror(EPIPE);
  case ERROR_FILENAME_EXCED_RANGE:
    return std::strerror(ENAMETOOLONG);
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return "the file is in use by another program";
  default:
    break;
  }
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = length > 0 ? utf8_text(std::wstring_view(text, length)) : std::string();
  if (text != nullptr)
    ::LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.'))
    reason.pop_back();
  return reason.empty() ? "Windows error " + std::to_string(error) : reason;
}

// A handle closed with the object.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() {
    if (ok())
      ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opened to read its identity only, following links; refused by no share mode.
HANDLE open_identity(const std::wstring& name) {
  return ::CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The refusal when the output, whose identity is `output`, is one of the inputs.
std::optional<std::string> input_refusal(const std::string& path,
                                         const BY_HANDLE_FILE_INFORMATION& output,
                                         const std::vector<InputFile>& inputs) {
  for (const InputFile& input : inputs) {
    const bool standard = input.path == "-";
    BY_HANDLE_FILE_INFORMATION read{};
    bool known = false;
    if (standard) {
      const auto in = reinterpret_cast<HANDLE>(::_get_osfhandle(0));
      known = in != INVALID_HANDLE_VALUE && ::GetFileType(in) == FILE_TYPE_DISK &&
              ::GetFileInformationByHandle(in, &read) != 0;
    } else {
      const Handle named(open_identity(wide_name(input.path)));
      known = named.ok() && ::GetFileInformationByHandle(named.get(), &read) != 0;
    }
    if (known && same_identity(read, output)) {
      return "the output " + shown(path) + " is the " + input.kind + " " +
             (standard ? std::string("on standard input") : shown(input.path));
    }
  }
  return std::nullopt;
}

// Writes all of `text` to `h`. Returns 0 or the Windows error.
DWORD write_handle(HANDLE h, std::string_view text) {
  while (!text.empty()) {
    const DWORD chunk =
        text.size() > (DWORD{1} << 30) ? DWORD{1} << 30 : static_cast<DWORD>(text.size());
    DWORD done = 0;
    if (::WriteFile(h, text.data(), chunk, &done, nullptr) == 0)
      return ::GetLastError();
    if (done == 0)
      return ERROR_WRITE_FAULT;
    text.remove_prefix(done);
  }
  return 0;
}

// The temporary file's name while it exists, for the console control handler to remove. The
// handler runs on a thread of its own: the lock keeps it from seeing half a change.
CRITICAL_SECTION g_lock;
wchar_t g_temp_name[32768];
bool g_temp_exists = false;

BOOL WINAPI remove_temp_on_control(DWORD) {
  ::EnterCriticalSection(&g_lock);
  if (g_temp_exists)
    ::DeleteFileW(g_temp_name);
  g_temp_exists = false;
  // Left held: the process ends by the next handler, the system's, and nothing may create a
  // temporary file before it does.
  return FALSE;
}

// The temporary file beside the target: while this lives, Ctrl+C, Ctrl+Break or a closed
// console removes it before the process ends; gone with this object, the file is too.
class TemporaryFile {
 public:
  TemporaryFile() {
    static const bool initialised = (::InitializeCriticalSection(&g_lock), true);
    static_cast<void>(initialised);
    installed_ = ::SetConsoleCtrlHandler(remove_temp_on_control, TRUE) != 0;
  }
  ~TemporaryFile() {
    remove();
    if (installed_)
      ::SetConsoleCtrlHandler(remove_temp_on_control, FALSE);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates `name`, which must not exist yet. The handle, or INVALID_HANDLE_VALUE and the
  // Windows error in GetLastError.
  HANDLE create(const std::wstring& name) {
    if (name.size() >= std::size(g_temp_name)) {
      ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return INVALID_HANDLE_VALUE;
    }
    ::EnterCriticalSection(&g_lock);
    const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = ::GetLastError();
    if (h != INVALID_HANDLE_VALUE) {
      std::memcpy(g_temp_name, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
      g_temp_exists = true;
    }
    ::LeaveCriticalSection(&g_lock);
    ::SetLastError(error);
    return h;
  }
  // Puts the file in the place of `target`: replacing it, which keeps the old file's
  // attributes, access list and streams, or as a new file. Returns 0 or the Windows error.
  DWORD put_in_place_of(const std::wstring& target, bool exists) {
    ::EnterCriticalSection(&g_lock);
    BOOL done = FALSE;
    if (exists) {
      done = ::ReplaceFileW(target.c_str(), g_temp_name, nullptr, REPLACEFILE_WRITE_THROUGH,
                            nullptr, nullptr);
    } else {
      done = ::MoveFileExW(g_temp_name, target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    const DWORD error = done != 0 ? 0 : ::GetLastError();
    if (done != 0)
      g_temp_exists = false;
    ::LeaveCriticalSection(&g_lock);
    return error;
  }
  void remove() {
    ::EnterCriticalSection(&g_lock);
    if (g_temp_exists)
      ::DeleteFileW(g_temp_name);
    g_temp_exists = false;
    ::LeaveCriticalSection(&g_lock);
  }

 private:
  bool installed_ = false;
};

// Writes over the existing file, keeping it and with it its links and attributes; `why` is the
// notice's reason.
OutputWrite write_in_place(const std::string& path, const std::wstring& name, std::string_view text,
                           std::string_view why) {
  OutputWrite result;
  result.notice = shown(path) + " " + std::string(why) + ": written in place, not replaced";
  const Handle h(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) {
    result.failure = cannot_write(path, reason_of(::GetLastError()));
    return result;
  }
  DWORD error = write_handle(h.get(), text);
  if (error == 0 && ::FlushFileBuffers(h.get()) == 0)
    error = ::GetLastError();
  if (error != 0)
    result.failure = cannot_write(path, reason_of(error));
  return result;
}

// Writes into a device, a pipe or a console as a shell's redirection would.
std::optional<std::string> write_into(const std::string& path, const std::wstring& name,
                                      std::string_view text) {
  const Handle h(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr));
  if (!h.ok())
    return cannot_write(path, reason_of(::GetLastError()));
  if (const DWORD error = write_handle(h.get(), text))
    return cannot_write(path, reason_of(error));
  return std::nullopt;
}

// The folder part of `name` with its final separator ("a\b" -> "a\", "b" -> "").
std::wstring folder_of(const std::wstring& name) {
  const std::size_t at = name.find_last_of(L"\\/:");
  return at == std::wstring::npos ? std::wstring() : name.substr(0, at + 1);
}

// The file a name leads to once its links are followed: replacing the link would cut it.
std::wstring final_name(const std::wstring& name, HANDLE opened) {
  std::wstring full(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(opened, full.data(), static_cast<DWORD>(full.size()), 0);
    if (length == 0)
      return name;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length + 1);
  }
  return name;
}

// `name` as a full path: the temporary file and the replacement must name one folder whatever
// the working folder of the moment.
std::wstring full_name(const std::wstring& name) {
  const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (length == 0)
    return name;
  std::wstring full(length, L'\0');
  const DWORD got = ::GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
  if (got == 0 || got >= length)
    return name;
  full.resize(got);
  return full;
}

bool refused(DWORD error) {
  return error == ERROR_ACCESS_DENIED;
}

OutputWrite replace(const std::string& path, std::wstring name, bool exists,
                    const BY_HANDLE_FILE_INFORMATION& info, std::string_view text) {
  if (exists && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
    return failed(cannot_write(path, std::strerror(EACCES)));
  if (exists && info.nNumberOfLinks > 1)
    return write_in_place(path, name, text, "has other hard links");
  const std::wstring folder = folder_of(name);
  const std::wstring base = name.substr(folder.size()).substr(0, 200);
  TemporaryFile temp;
  HANDLE made = INVALID_HANDLE_VALUE;
  for (int attempt = 0; made == INVALID_HANDLE_VALUE; ++attempt) {
    made = temp.create(folder + L"." + base + L".new-" + std::to_wstring(::GetCurrentProcessId()) +
                       L"-" + std::to_wstring(attempt));
    const DWORD error = ::GetLastError();
    if (made == INVALID_HANDLE_VALUE && (error != ERROR_FILE_EXISTS || attempt == 100)) {
      if (exists && refused(error))
        return write_in_place(path, name, text, "is in a folder that takes no new file");
      if (exists) {
        const std::string shown_folder = folder.empty() ? std::string(".") : utf8_text(folder);
        return failed(
            cannot_write(path, "the file that replaces it cannot be created in its folder " +
                                   shown(shown_folder) + ": " + reason_of(error)));
      }
      return failed(cannot_write(path, reason_of(error)));
    }
  }
  DWORD error = 0;
  {
    const Handle h(made);
    error = write_handle(h.get(), text);
    if (error == 0 && ::FlushFileBuffers(h.get()) == 0)
      error = ::GetLastError();
  }
  if (error == 0)
    error = temp.put_in_place_of(name, exists);
  if (error != 0) {
    temp.remove();
    if (exists && refused(error))
      return write_in_place(path, name, text, "is in a folder that lets no other file replace it");
    return failed(cannot_write(path, reason_of(error)));
  }
  return {};
}

}  // namespace

void remove_temporary_output() {
  // A temporary file exists only once TemporaryFile has made the lock.
  if (!g_temp_exists)
    return;
  ::EnterCriticalSection(&g_lock);
  if (g_temp_exists)
    ::DeleteFileW(g_temp_name);
  g_temp_exists = false;
  ::LeaveCriticalSection(&g_lock);
}

OutputWrite write_output_file(const std::string& path, std::string_view text,
                              const std::vector<InputFile>& inputs) {
  if (path == "-") {
    if (const int error = write_all(1, text.data(), text.size()))
      return failed(std::string("cannot write standard output: ") + std::strerror(error));
    return {};
  }
  std::wstring name = wide_name(path);
  const Handle named(open_identity(name));
  BY_HANDLE_FILE_INFORMATION info{};
  const bool exists = named.ok() && ::GetFileInformationByHandle(named.get(), &info) != 0;
  if (!named.ok()) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
      return failed(cannot_write(path, reason_of(error)));
  }
  if (named.ok() && ::GetFileType(named.get()) != FILE_TYPE_DISK)
    return {write_into(path, name, text), std::nullopt};  // NUL, CON, a pipe: nothing to replace
  if (exists) {
    if (std::optional<std::string> refusal = input_refusal(path, info, inputs))
      return failed(std::move(*refusal));
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return failed(cannot_write(path, std::strerror(EISDIR)));
    if ((::GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      name = final_name(name, named.get());
  }
  return replace(path, full_name(name), exists, info, text);
}

}  // namespace lf
