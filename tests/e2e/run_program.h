#pragma once
// Starts the built program in a scratch directory, the way an operator would: standard input
// from given bytes, standard output and standard error captured apart, and the exit status.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf::e2e {

namespace fs = std::filesystem;

/// The program under test and the three-bus example, both compiled in.
inline const fs::path kProgram = LOADFLOW_PROGRAM;
inline const fs::path kExampleData = LOADFLOW_SOURCE_DIR "/examples/three-bus/ddidaMOX.dat";
inline const fs::path kCasesDir = LOADFLOW_SOURCE_DIR "/tests/cases";

/// A fresh directory under the temporary directory, removed with the object. The program runs
/// in run(); the captured streams live beside it, out of the program's sight.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& root() const { return root_; }
  fs::path run() const { return root_ / "run"; }

 private:
  fs::path root_;
};

/// How standard input carries `input`.
enum class Feed {
  kFile,          ///< a file holding the bytes
  kPipeHeldOpen,  ///< a pipe: the bytes, then no end until the program has ended
  kPipeEndless,   ///< a pipe: the bytes over and over until the program closes it
};

/// A writer that opens the FIFO `fifo` after `delay` (once a reader has it open), writes
/// `bytes` and closes it.
struct FifoWriter {
  fs::path fifo;
  std::string bytes;
  std::chrono::milliseconds delay{0};
};

/// A signal sent once standard error shows `after` at its end.
struct SignalAt {
  std::string after;
  int sig = 0;
};

struct RunOptions {
  std::string input;                   ///< the bytes on standard input
  Feed feed = Feed::kFile;             ///< how they come
  std::optional<fs::path> input_path;  ///< standard input read from this path instead
  bool close_input = false;            ///< standard input not open at all
  bool close_console = false;          ///< standard output a pipe whose read end is closed
  std::vector<int> closed;             ///< of descriptors 0, 1, 2: those closed in the child
  /// Standard output and error through pipes drained by the runner instead of files; implied
  /// by a file-size limit, which would bind files too, and by a signal at a prompt.
  bool pipes = false;
  std::optional<std::uint64_t> file_size_limit;  ///< RLIMIT_FSIZE of the child, in bytes
  std::optional<SignalAt> signal_at;
  std::optional<FifoWriter> fifo_writer;
  /// A child still running after this long is killed (SIGKILL) and the outcome says so.
  std::chrono::milliseconds timeout{30000};
  std::vector<std::string> args;  ///< command-line arguments after the program name
  std::optional<unsigned> user;   ///< run under this user and group id (needs root)
  fs::path program = kProgram;
};

struct Outcome {
  int status = -1;         ///< exit status, or -1 when the program was killed by a signal
  int signal = 0;          ///< the signal that ended it, if any
  bool timed_out = false;  ///< killed by the runner at its timeout
  std::string out;         ///< standard output
  std::string err;         ///< standard error
};

/// Runs the program with `dir` as working directory; `scratch` holds the captured streams. The
/// Windows body (run_program_windows.cpp) takes the bytes from a file and the arguments only;
/// the rest of the options, and the started Child below, are POSIX's.
Outcome run_program(const ScratchDir& scratch, const fs::path& dir, const RunOptions& options);

/// A started program whose standard input and standard error are pipes held by the test.
struct Child {
  pid_t pid = -1;
  int input = -1;   ///< write end of its standard input
  int errors = -1;  ///< read end of its standard error
};
/// Standard output goes to `console` when given (a terminal, say), else to a file in `scratch`.
Child start_program(const ScratchDir& scratch, const fs::path& dir, int console = -1);
/// Reads the child's standard error until it ends with `tail` (or the stream ends, or 30
/// seconds pass).
std::string read_errors_until(const Child& child, std::string_view tail);
/// Kills the child with `sig` and waits for it; closes the pipes.
void kill_and_wait(Child& child, int sig);

/// Whether run_program starts `program` under the emulator: a cross build's own program.
bool under_emulator(const fs::path& program);

/// What a shell started by a test runs for `program`, as run_program would start it: the
/// program itself, or in a cross build a script in the scratch root (out of the program's
/// sight) that runs it under the emulator.
fs::path shell_program(const ScratchDir& scratch, const fs::path& program);

/// Options that run `script` with /bin/sh -c, "$0" in it standing for shell_program(program).
RunOptions shell_script(const ScratchDir& scratch, const std::string& script,
                        const fs::path& program);

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, std::string_view bytes);

/// Masks the number in every "At line <N> of file" as "At line # of file": the line of a
/// failing statement moves with every edit of its source file.
std::string mask_locus_lines(std::string_view text);

/// Standard error of a run that the data channel ended, its locus line masked: `file` is the
/// channel's file name (empty when the open failed), `reason` the error line's text.
std::string data_failure(std::string_view file, std::string_view reason);

}  // namespace lf::e2e
