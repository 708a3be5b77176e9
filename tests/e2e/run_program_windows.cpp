// The runner on Windows: the program started by CreateProcessW in the scratch folder, its
// standard input a file of the given bytes, its standard output and error files of their own,
// its exit status; a program still running at the timeout is ended and the outcome says so.

#include <windows.h>

#include <random>
#include <stdexcept>
#include <string>

#include "e2e/run_program.h"

namespace lf::e2e {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": Windows error " + std::to_string(::GetLastError()));
}

// A file handle the child inherits, closed here with the object.
class Inherited {
 public:
  Inherited(const fs::path& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    h_ = ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h_ == INVALID_HANDLE_VALUE)
      fail("open " + path.string());
  }
  ~Inherited() { ::CloseHandle(h_); }
  Inherited(const Inherited&) = delete;
  Inherited& operator=(const Inherited&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// One argument as the C run-time's parser reads it back: quoted, its quotes and the
// backslashes before them escaped.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring wide(const std::string& utf8) {
  const fs::path path(std::u8string(utf8.begin(), utf8.end()));
  return path.wstring();
}

}  // namespace

ScratchDir::ScratchDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
    const fs::path dir = fs::temp_directory_path() / ("loadflow-e2e." + std::to_string(random()));
    if (fs::create_directory(dir))
      root_ = dir;
  }
  if (root_.empty())
    throw std::runtime_error("no scratch folder under " + fs::temp_directory_path().string());
  fs::create_directory(run());
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// A Windows program runs here under Wine, as a cross build's programs run under their emulator.
bool under_emulator(const fs::path&) {
  return true;
}

// Windows has no /bin/sh: the tests that start a program through a shell are POSIX's alone
// (left out by their rooms' test filters).
fs::path shell_program(const ScratchDir&, const fs::path& program) {
  return program;
}

Outcome run_program(const ScratchDir& scratch, const fs::path& dir, const RunOptions& options) {
  if (options.feed != Feed::kFile || options.close_input || options.close_console ||
      !options.closed.empty() || options.pipes || options.file_size_limit || options.signal_at ||
      options.fifo_writer || options.user) {
    throw std::logic_error("the Windows runner takes the bytes from a file and the arguments only");
  }
  const fs::path in_path = options.input_path.value_or(scratch.root() / "stdin");
  if (!options.input_path)
    write_file(in_path, options.input);
  Outcome outcome;
  {
    const Inherited in(in_path, false);
    const Inherited out(scratch.root() / "stdout", true);
    const Inherited err(scratch.root() / "stderr", true);
    std::wstring line = quoted(options.program.wstring());
    for (const std::string& argument : options.args)
      line += L" " + quoted(wide(argument));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in.get();
    start.hStdOutput = out.get();
    start.hStdError = err.get();
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(options.program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         dir.c_str(), &start, &process) == 0) {
      fail("start " + options.program.string());
    }
    ::CloseHandle(process.hThread);
    const auto wait = static_cast<DWORD>(options.timeout.count());
    if (::WaitForSingleObject(process.hProcess, wait) == WAIT_TIMEOUT) {
      ::TerminateProcess(process.hProcess, 255);
      ::WaitForSingleObject(process.hProcess, INFINITE);
      outcome.timed_out = true;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    outcome.status = outcome.timed_out ? -1 : static_cast<int>(code);
  }
  outcome.out = read_file(scratch.root() / "stdout");
  outcome.err = read_file(scratch.root() / "stderr");
  return outcome;
}

}  // namespace lf::e2e
