#include "e2e/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lf::e2e {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

int open_or_fail(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0)
    fail("open " + path.string());
  return fd;
}

// The argument vector for execv; `storage` keeps the strings alive.
std::vector<char*> make_argv(const RunOptions& options, std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(options.program.string());
  storage.insert(storage.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& s : storage)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// In the child after fork: only async-signal-safe calls. `fd` -1 leaves the stream closed.
[[noreturn]] void exec_child(int in, int out, int err, const fs::path& dir,
                             std::optional<uid_t> user, const char* program, char** argv) {
  if (in >= 0) {
    if (::dup2(in, 0) < 0)
      ::_exit(126);
  } else {
    ::close(0);
  }
  if (::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
    ::_exit(126);
  if (::chdir(dir.c_str()) != 0)
    ::_exit(126);
  if (user) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(*user, *user, *user) != 0 ||
        ::setresuid(*user, *user, *user) != 0) {
      ::_exit(126);
    }
  }
  ::execv(program, argv);
  ::_exit(127);
}

void wait_for(pid_t pid, Outcome& outcome) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR)
      fail("waitpid");
  }
  if (WIFEXITED(raw)) {
    outcome.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    outcome.signal = WTERMSIG(raw);
  }
}

// Starts the program in `dir` on the given descriptors (-1 for standard input: none).
pid_t spawn(int in, int out, int err, const fs::path& dir, const RunOptions& options) {
  std::vector<std::string> storage;
  std::vector<char*> argv = make_argv(options, storage);
  const pid_t pid = ::fork();
  if (pid < 0)
    fail("fork");
  if (pid == 0)
    exec_child(in, out, err, dir, options.user, storage[0].c_str(), argv.data());
  return pid;
}

}  // namespace

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/loadflow-e2e.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    fail("mkdtemp " + pattern);
  root_ = pattern;
  fs::create_directory(run());
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

Outcome run_program(const ScratchDir& scratch, const fs::path& dir, const RunOptions& options) {
  const fs::path in_path = scratch.root() / "stdin";
  const fs::path out_path = scratch.root() / "stdout";
  const fs::path err_path = scratch.root() / "stderr";
  write_file(in_path, options.input);
  const int in = options.close_input ? -1 : open_or_fail(in_path, O_RDONLY);
  const int err = open_or_fail(err_path, O_WRONLY | O_CREAT | O_TRUNC);
  int out = -1;
  if (options.close_console) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
      fail("pipe2");
    ::close(ends[0]);  // nobody reads: every write to the console is refused
    out = ends[1];
  } else {
    out = open_or_fail(out_path, O_WRONLY | O_CREAT | O_TRUNC);
  }
  const pid_t pid = spawn(in, out, err, dir, options);
  if (in >= 0)
    ::close(in);
  ::close(out);
  ::close(err);

  Outcome outcome;
  wait_for(pid, outcome);
  if (!options.close_console)
    outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  return outcome;
}

Child start_program(const ScratchDir& scratch, const fs::path& dir, int console) {
  int in[2];
  int err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    fail("pipe2");
  const int out = console >= 0
                      ? console
                      : open_or_fail(scratch.root() / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
  const pid_t pid = spawn(in[0], out, err[1], dir, RunOptions{});
  ::close(in[0]);
  ::close(err[1]);
  if (console < 0)
    ::close(out);
  return Child{pid, in[1], err[0]};
}

std::string read_errors_until(const Child& child, std::string_view tail) {
  std::string text;
  char chunk[512];
  while (!text.ends_with(tail)) {
    const ssize_t got = ::read(child.errors, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

void kill_and_wait(Child& child, int sig) {
  ::kill(child.pid, sig);
  Outcome ignored;
  wait_for(child.pid, ignored);
  ::close(child.input);
  ::close(child.errors);
  child = Child{};
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::string mask_locus_lines(std::string_view text) {
  static constexpr std::string_view kHead = "At line ";
  static constexpr std::string_view kTail = " of file";
  std::string masked;
  std::size_t from = 0;
  for (std::size_t at = text.find(kHead); at != std::string_view::npos;
       at = text.find(kHead, from)) {
    std::size_t digits = at + kHead.size();
    std::size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
      ++end;
    masked.append(text.substr(from, digits - from));
    if (end > digits && text.substr(end, kTail.size()) == kTail) {
      masked.push_back('#');
    } else {
      masked.append(text.substr(digits, end - digits));
    }
    from = end;
  }
  masked.append(text.substr(from));
  return masked;
}

}  // namespace lf::e2e
