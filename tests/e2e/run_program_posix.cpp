#include "e2e/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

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

// A cross build's tests run under an emulator (qemu-user), and so must the programs they start;
// empty in a native build.
const std::vector<std::string> kEmulator = {
#include "emulator.inc"
};

// The class, byte order and machine of an ELF file; empty for any other file (a script).
std::string elf_machine(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char header[20] = {};
  if (!in.read(header, sizeof header) || std::string_view(header, 4) != "\177ELF")
    return {};
  return {header[4], header[5], header[18], header[19]};
}

// Whether `program` needs the emulator: built for the machine this test executable is for. A
// tool of the build machine (xmllint) runs as it is.
bool emulated(const fs::path& program) {
  static const std::string self = elf_machine("/proc/self/exe");
  return !kEmulator.empty() && !self.empty() && elf_machine(program) == self;
}

// The argument vector for execv, the emulator's words first where it is needed; `storage` keeps
// the strings alive.
std::vector<char*> make_argv(const RunOptions& options, std::vector<std::string>& storage) {
  storage.clear();
  if (emulated(options.program))
    storage = kEmulator;
  storage.push_back(options.program.string());
  storage.insert(storage.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& s : storage)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// In the child after fork: only async-signal-safe calls. `in` -1 leaves standard input closed.
[[noreturn]] void exec_child(int in, int out, int err, const fs::path& dir,
                             const RunOptions& options, const char* program, char** argv) {
  if (in >= 0) {
    if (::dup2(in, 0) < 0)
      ::_exit(126);
  } else {
    ::close(0);
  }
  if (::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
    ::_exit(126);
  for (const int fd : options.closed)
    ::close(fd);
  if (::chdir(dir.c_str()) != 0)
    ::_exit(126);
  // The program starts as from a shell: default dispositions and no blocked signal, whatever
  // the test process (or the one that started it) had.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ})
    ::sigaction(sig, &standard, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (options.file_size_limit) {
    const rlim_t bytes = static_cast<rlim_t>(*options.file_size_limit);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(126);
  }
  if (options.user) {
    const auto user = static_cast<uid_t>(*options.user);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
        ::setresuid(user, user, user) != 0) {
      ::_exit(126);
    }
  }
  ::execv(program, argv);
  ::_exit(127);
}

void decode(int raw, Outcome& outcome) {
  if (WIFEXITED(raw)) {
    outcome.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    outcome.signal = WTERMSIG(raw);
  }
}

void wait_for(pid_t pid, Outcome& outcome) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR)
      fail("waitpid");
  }
  decode(raw, outcome);
}

// Starts the program in `dir` on the given descriptors (-1 for standard input: none).
pid_t spawn(int in, int out, int err, const fs::path& dir, const RunOptions& options) {
  std::vector<std::string> storage;
  std::vector<char*> argv = make_argv(options, storage);
  const pid_t pid = ::fork();
  if (pid < 0)
    fail("fork");
  if (pid == 0)
    exec_child(in, out, err, dir, options, storage[0].c_str(), argv.data());
  return pid;
}

std::array<int, 2> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    fail("pipe2");
  return {ends[0], ends[1]};
}

// A helper thread writes to a pipe or FIFO that the program may close at any time: the
// refused write must come back as EPIPE, not end the test process.
void block_sigpipe_in_this_thread() {
  sigset_t pipe_signal;
  ::sigemptyset(&pipe_signal);
  ::sigaddset(&pipe_signal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
}

void pause_briefly() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Writes `bytes` to the non-blocking `fd`. False when the reader has gone or `done` is set
// before all are taken.
bool offer(int fd, std::string_view bytes, const std::atomic<bool>& done) {
  while (!bytes.empty()) {
    if (done)
      return false;
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, 5) <= 0)
      continue;
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EAGAIN || errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

void feed_input(int fd, std::string bytes, Feed feed, const std::atomic<bool>& done) {
  block_sigpipe_in_this_thread();
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  if (feed == Feed::kPipeEndless) {
    while (offer(fd, bytes, done)) {
    }
  } else if (offer(fd, bytes, done)) {
    while (!done)
      pause_briefly();
  }
  ::close(fd);
}

void write_fifo(FifoWriter writer, const std::atomic<bool>& done) {
  block_sigpipe_in_this_thread();
  const auto start = std::chrono::steady_clock::now();
  while (!done && std::chrono::steady_clock::now() - start < writer.delay)
    pause_briefly();
  // A non-blocking open for writing succeeds only once a reader has the FIFO open, and
  // never blocks when the program does not come.
  int fd = -1;
  while (!done) {
    fd = ::open(writer.fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO)
      break;
    pause_briefly();
  }
  if (fd < 0)
    return;
  offer(fd, writer.bytes, done);
  ::close(fd);
}

// Reads what the pipes hold now (waiting up to `wait_ms`), closing each at its end.
void pump(int& out, int& err, Outcome& outcome, int wait_ms) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  if (out < 0 && err < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    return;
  }
  if (::poll(fds, 2, wait_ms) <= 0)
    return;
  for (int i = 0; i < 2; ++i) {
    int& fd = i == 0 ? out : err;
    std::string& text = i == 0 ? outcome.out : outcome.err;
    if (fd < 0 || fds[i].revents == 0)
      continue;
    char chunk[65536];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      text.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      ::close(fd);
      fd = -1;
    }
  }
}

// Waits for the child, draining its output pipes (-1 when not pipes), sending the signal of
// `signal_at` when its prompt shows, and killing it at the timeout.
void watch(pid_t pid, int out, int err, const RunOptions& options, Outcome& outcome) {
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  bool signalled = false;
  for (;;) {
    int raw = 0;
    const pid_t got = ::waitpid(pid, &raw, WNOHANG);
    if (got == pid) {
      decode(raw, outcome);
      break;
    }
    if (got < 0 && errno != EINTR)
      fail("waitpid");
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      outcome.timed_out = true;
      wait_for(pid, outcome);
      break;
    }
    pump(out, err, outcome, 1);
    if (options.signal_at && !signalled && outcome.err.ends_with(options.signal_at->after)) {
      ::kill(pid, options.signal_at->sig);
      signalled = true;
    }
  }
  // The program is gone, and with it every writer of the pipes.
  while (out >= 0 || err >= 0)
    pump(out, err, outcome, 100);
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
  const bool pipes = options.pipes || options.file_size_limit || options.signal_at;
  int in = -1;
  int feeder = -1;
  if (options.feed != Feed::kFile) {
    const auto ends = make_pipe();
    in = ends[0];
    feeder = ends[1];
  } else if (options.input_path) {
    in = open_or_fail(*options.input_path, O_RDONLY);
  } else {
    write_file(in_path, options.input);
    in = options.close_input ? -1 : open_or_fail(in_path, O_RDONLY);
  }
  int out = -1;
  int err = -1;
  int out_read = -1;
  int err_read = -1;
  if (pipes) {
    auto ends = make_pipe();
    out_read = ends[0];
    out = ends[1];
    ends = make_pipe();
    err_read = ends[0];
    err = ends[1];
  } else {
    err = open_or_fail(err_path, O_WRONLY | O_CREAT | O_TRUNC);
    if (options.close_console) {
      const auto ends = make_pipe();
      ::close(ends[0]);  // nobody reads: every write to the console is refused
      out = ends[1];
    } else {
      out = open_or_fail(out_path, O_WRONLY | O_CREAT | O_TRUNC);
    }
  }
  const pid_t pid = spawn(in, out, err, dir, options);
  if (in >= 0)
    ::close(in);
  ::close(out);
  ::close(err);

  std::atomic<bool> done = false;
  std::thread feeding;
  std::thread fifo_writing;
  if (feeder >= 0)
    feeding = std::thread(feed_input, feeder, options.input, options.feed, std::cref(done));
  if (options.fifo_writer)
    fifo_writing = std::thread(write_fifo, *options.fifo_writer, std::cref(done));

  Outcome outcome;
  watch(pid, out_read, err_read, options, outcome);
  done = true;
  if (feeding.joinable())
    feeding.join();
  if (fifo_writing.joinable())
    fifo_writing.join();
  if (!pipes) {
    if (!options.close_console)
      outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
  }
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!text.ends_with(tail)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{child.errors, POLLIN, 0};
    const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled <= 0)
      break;  // a hang: the caller sees the text so far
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

namespace {

// `word` in single quotes for /bin/sh.
std::string shell_quoted(const std::string& word) {
  std::string quoted(1, '\'');
  for (const char c : word) {
    if (c == '\'')
      quoted.append("'\\'");  // closes the quotes, an escaped quote, opens them again
    quoted.push_back(c);
  }
  quoted.push_back('\'');
  return quoted;
}

}  // namespace

bool under_emulator(const fs::path& program) {
  return emulated(program);
}

fs::path shell_program(const ScratchDir& scratch, const fs::path& program) {
  if (!emulated(program))
    return program;
  // The build machine's shell cannot start the target's program itself.
  const fs::path script = scratch.root() / ("emulated-" + program.filename().string());
  std::string text = "#!/bin/sh\nexec";
  std::vector<std::string> words = kEmulator;
  words.push_back(program.string());
  for (const std::string& word : words) {
    text.push_back(' ');
    text.append(shell_quoted(word));
  }
  text.append(" \"$@\"\n");
  write_file(script, text);
  fs::permissions(script, fs::perms::owner_all, fs::perm_options::replace);
  return script;
}

}  // namespace lf::e2e
