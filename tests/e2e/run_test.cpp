// Whole runs of the built program in scratch directories: the operator dialogue, the exit
// statuses, the results file's creation and replacement, the failures of the results channel,
// the line terminators of both channels, and what a terminal shows while the run waits.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>

#include "e2e/run_program.h"
#include "support/text.h"
#include "support/unprivileged.h"

namespace lf::e2e {
namespace {

const std::string& kPause = test::kPausePrompt;
const std::string kResumed = "RESUMED\n";
using test::kFourGo;

std::string repeat(const std::string& s, int times) {
  std::string all;
  for (int i = 0; i < times; ++i)
    all += s;
  return all;
}

// Standard error of a run that passed `resumed` pause points and was refused at the next one.
std::string dialogue(int resumed) {
  return repeat(kPause + kResumed, resumed) + kPause;
}

// Every line ends in CR LF, and no CR stands anywhere else.
::testing::AssertionResult all_lines_end_in_crlf(const std::string& text) {
  if (text.empty() || !text.ends_with("\r\n")) {
    return ::testing::AssertionFailure() << "does not end in CR LF";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool lf_alone = text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    const bool cr_alone = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
    if (lf_alone || cr_alone) {
      return ::testing::AssertionFailure()
             << "bare " << (lf_alone ? "LF" : "CR") << " at byte " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

// A terminal in raw mode, so that it passes the bytes on as the program wrote them: the master
// for the test, the terminal itself for the program (closed by the test once it is handed on).
struct Terminal {
  int master = -1;
  int terminal = -1;
};
::testing::AssertionResult open_raw_terminal(Terminal& t) {
  t.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.master < 0 || ::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0)
    return ::testing::AssertionFailure() << "no pseudo-terminal: " << std::strerror(errno);
  t.terminal = ::open(::ptsname(t.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode{};
  if (t.terminal < 0 || ::tcgetattr(t.terminal, &mode) != 0)
    return ::testing::AssertionFailure() << "cannot open the terminal: " << std::strerror(errno);
  ::cfmakeraw(&mode);
  if (::tcsetattr(t.terminal, TCSANOW, &mode) != 0)
    return ::testing::AssertionFailure() << "cannot make it raw: " << std::strerror(errno);
  return ::testing::AssertionSuccess();
}

// Reads what the terminal shows until it ends with `tail`, the terminal's last user is gone, or
// `patience` passes without a byte.
std::string read_terminal(int master, std::string_view tail = {}, int patience_ms = 30000) {
  std::string shown;
  char chunk[512];
  while (tail.empty() || !shown.ends_with(tail)) {
    pollfd ready{master, POLLIN, 0};
    const int polled = ::poll(&ready, 1, patience_ms);
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled <= 0)
      break;
    const ssize_t got = ::read(master, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;  // EIO: the terminal's last user is gone
    shown.append(chunk, static_cast<std::size_t>(got));
  }
  return shown;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(kExampleData, dir() / "ddidaMOX.dat"); }

  fs::path dir() const { return scratch_.run(); }
  fs::path results() const { return dir() / "dbarnode.res"; }

  Outcome run(const std::string& input) {
    RunOptions options;
    options.input = input;
    return run(options);
  }
  Outcome run(const RunOptions& options) { return run_program(scratch_, dir(), options); }

  // What a golden case of the example (tests/cases/NAME, the example's data file) expects:
  // "three-bus" answers go four times, "refuse-at-first-pause" no at the first pause.
  struct Golden {
    std::string out, err, res;
  };
  static Golden golden(const char* name) {
    const fs::path dir = kCasesDir / name;
    EXPECT_EQ(read_file(dir / "ddidaMOX.dat"), read_file(kExampleData)) << name;
    return {read_file(dir / "expected.stdout"), read_file(dir / "expected.stderr"),
            read_file(dir / "expected.res")};
  }

  // Runs the program as a user whom file permissions bind, in a directory that user owns (or,
  // with `writable_dir` false, may only read).
  Outcome run_unprivileged(const std::string& input, bool writable_dir = true) {
    const test::Unprivileged as = test::unprivileged(kProgram, scratch_.root());
    RunOptions options;
    options.input = input;
    options.program = as.program;
    options.user = as.user;
    ::chmod(dir().c_str(), writable_dir ? 0755 : 0555);
    if (as.user) {
      for (const fs::path& owned : {dir(), dir() / "ddidaMOX.dat", results()}) {
        if (fs::exists(owned))
          ::chown(owned.c_str(), *as.user, *as.user);
      }
    }
    Outcome o = run(options);
    ::chmod(dir().c_str(), 0755);
    return o;
  }

  ScratchDir scratch_;
};

TEST_F(RunTest, FourGoAnswersRunEveryStage) {
  const Outcome o = run(kFourGo);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, repeat(kPause + kResumed, 4));
  const std::string res = read_file(results());
  EXPECT_EQ(res, o.out) << "both channels carry the same report";
  EXPECT_TRUE(o.out.starts_with(test::banner_bytes()));
  EXPECT_TRUE(all_lines_end_in_crlf(o.out));
  EXPECT_TRUE(all_lines_end_in_crlf(res));
  EXPECT_EQ(o.err.find('\r'), std::string::npos) << "pause texts end in LF alone";
}

TEST_F(RunTest, CrLfAnswersAreGoToo) {
  const Golden complete = golden("three-bus");
  const Outcome crlf = run("go\r\ngo\r\ngo\r\ngo\r\n");
  EXPECT_EQ(crlf.status, 0);
  EXPECT_EQ(crlf.err, complete.err);
  EXPECT_EQ(crlf.out, complete.out);
  EXPECT_EQ(read_file(results()), complete.res);
}

TEST_F(RunTest, RefusalAtTheFinalPauseKeepsTheWholeReport) {
  const Golden complete = golden("three-bus");
  const Outcome o = run("go\ngo\ngo\nno\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, dialogue(3));
  EXPECT_EQ(o.out, complete.out);
  EXPECT_EQ(read_file(results()), complete.res);
}

TEST_F(RunTest, EndOfInputEndsAtTheFirstPause) {
  RunOptions closed;
  closed.close_input = true;
  for (const RunOptions& options : {RunOptions{}, closed}) {
    SCOPED_TRACE(options.close_input ? "closed standard input" : "empty standard input");
    const Outcome o = run(options);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, dialogue(0));
    EXPECT_TRUE(o.out.starts_with(test::banner_bytes()));
    EXPECT_EQ(read_file(results()), o.out);
  }
}

TEST_F(RunTest, AnyOtherAnswerEndsTheRunWithStatusZero) {
  for (const char* answer : {"GO\n", "go \n", " go\n", "gopher\n", "\n", "go", "no\ngo\n"}) {
    SCOPED_TRACE(answer);
    const Outcome o = run(answer);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, dialogue(0));
    EXPECT_EQ(read_file(results()), o.out);
  }
}

TEST_F(RunTest, ALaterRefusalStopsThere) {
  const Outcome o = run("go\ngopher\ngo\ngo\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, dialogue(1));
  EXPECT_EQ(read_file(results()), o.out);
}

TEST_F(RunTest, ArgumentsAreIgnored) {
  const Golden plain = golden("three-bus");
  RunOptions options;
  options.input = kFourGo;
  options.args = {"--help", "-v", "other.dat", ""};
  const Outcome o = run(options);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, plain.out);
  EXPECT_EQ(o.err, plain.err);
  EXPECT_EQ(read_file(results()), plain.res);
}

TEST_F(RunTest, MissingResultsFileIsCreated) {
  ASSERT_FALSE(fs::exists(results()));
  const Outcome o = run("no\n");
  EXPECT_EQ(o.status, 0);
  ASSERT_TRUE(fs::is_regular_file(results()));
  EXPECT_EQ(read_file(results()), o.out);
  // Created with read and write permission for its owner.
  struct stat info {};
  ASSERT_EQ(::stat(results().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & S_IRWXU, static_cast<mode_t>(S_IRUSR | S_IWUSR));
}

TEST_F(RunTest, LongerResultsFileIsReplacedExactly) {
  // Longer than any report and than the channel's buffer: no byte of it may survive.
  const std::string old = repeat("an older and longer report line\r\n", 2000);
  for (const std::string& input : {kFourGo, std::string("no\n")}) {
    SCOPED_TRACE(input);
    write_file(results(), old);
    const Outcome o = run(input);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(read_file(results()), o.out);
    EXPECT_TRUE(read_file(results()).starts_with(test::banner_bytes()));
  }
}

// What the name "dbarnode.res" in the run directory leaves the program: a directory, a file it
// may only read or only write, or nothing in a directory it may not write to.
enum class Standing { kDirectory, kReadOnly, kWriteOnly, kNoneInAReadOnlyDir };
enum class Console { kNothing, kBanner, kWhole };
enum class Kept { kUnchecked, kOldBytes, kReport, kNoFile };

struct ResultsCase {
  const char* name;
  Standing standing;
  int status;
  Console console;
  std::string err;  // standard error, the locus masked
  Kept kept;        // what the results file holds afterwards
};
void PrintTo(const ResultsCase& c, std::ostream* os) {
  *os << c.name;
}

class ResultsFileTest : public RunTest, public ::testing::WithParamInterface<ResultsCase> {};

TEST_P(ResultsFileTest, Run) {
  const ResultsCase& c = GetParam();
  std::string old;
  switch (c.standing) {
  case Standing::kDirectory:
    fs::create_directory(results());
    break;
  case Standing::kReadOnly:
    old = "kept\r\n";
    write_file(results(), old);
    ASSERT_EQ(::chmod(results().c_str(), 0444), 0);
    break;
  case Standing::kWriteOnly:
    // Neither read and write nor read only is granted: the last fallback opens it write only.
    old = repeat("older\r\n", 3000);
    write_file(results(), old);
    ASSERT_EQ(::chmod(results().c_str(), 0222), 0);
    break;
  case Standing::kNoneInAReadOnlyDir:
    break;
  }
  const Outcome o = c.standing == Standing::kDirectory
                        ? run(kFourGo)
                        : run_unprivileged(kFourGo, c.standing != Standing::kNoneInAReadOnlyDir);
  EXPECT_EQ(o.status, c.status);
  switch (c.console) {
  case Console::kNothing:
    EXPECT_EQ(o.out, "");
    break;
  case Console::kBanner:
    EXPECT_EQ(o.out, test::banner_bytes()) << "the console copy of the banner comes first";
    break;
  case Console::kWhole:
    EXPECT_TRUE(o.out.starts_with(test::banner_bytes()));
    break;
  }
  EXPECT_EQ(mask_locus_lines(o.err), c.err);
  switch (c.kept) {
  case Kept::kUnchecked:
    break;
  case Kept::kOldBytes:
    EXPECT_EQ(read_file(results()), old);
    break;
  case Kept::kReport:
    ASSERT_EQ(::chmod(results().c_str(), 0644), 0);  // for the test to read it back
    EXPECT_EQ(read_file(results()), o.out);
    break;
  case Kept::kNoFile:
    EXPECT_FALSE(fs::exists(results()));
    break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Standings, ResultsFileTest,
    ::testing::Values(
        ResultsCase{"NameIsADirectory", Standing::kDirectory, 2, Console::kNothing,
                    "At line # of file run.cpp (unit = 3, file = '')\n"
                    "Fatal run-time error: 'dbarnode.res' is a directory\n",
                    Kept::kUnchecked},
        ResultsCase{"ReadOnlyFile", Standing::kReadOnly, 2, Console::kBanner,
                    "At line # of file encabe.cpp (unit = 3, file = 'dbarnode.res')\n"
                    "Fatal run-time error: Cannot write to file opened for READ\n",
                    Kept::kOldBytes},
        ResultsCase{"WriteOnlyFileIsWritten", Standing::kWriteOnly, 0, Console::kWhole,
                    repeat(kPause + kResumed, 4), Kept::kReport},
        ResultsCase{"FileThatCannotBeCreated", Standing::kNoneInAReadOnlyDir, 2, Console::kNothing,
                    "At line # of file run.cpp (unit = 3, file = '')\n"
                    "Fatal run-time error: Permission denied trying to open file 'dbarnode.res'\n",
                    Kept::kNoFile}));

TEST_F(RunTest, RefusedWriteOnTheResultsFileIsAFailure) {
  fs::create_symlink("/dev/full", results());
  const Outcome o = run(kFourGo);
  EXPECT_EQ(o.status, 2);
  static const std::regex kReport(
      "At line # of file [a-z_]+\\.cpp \\(unit = 3, file = 'dbarnode\\.res'\\)\n"
      "Fatal run-time error: No space left on device\n");
  EXPECT_TRUE(std::regex_match(mask_locus_lines(o.err), kReport)) << o.err;
  EXPECT_TRUE(o.out.starts_with(test::banner_bytes()));
}

TEST_F(RunTest, KilledWhileWaitingKeepsTheLinesWritten) {
  const std::string stopped_res = golden("refuse-at-first-pause").res;
  Child child = start_program(scratch_, dir());
  const std::string err = read_errors_until(child, kPause);
  EXPECT_EQ(err, kPause);
  // Waiting for the operator: whatever the results file holds now is what a kill leaves.
  kill_and_wait(child, SIGKILL);
  EXPECT_EQ(read_file(results()), stopped_res);
  EXPECT_TRUE(stopped_res.starts_with(test::banner_bytes()));
  // A redirected console is not written out before a pause: its few lines were still held.
  EXPECT_EQ(read_file(scratch_.root() / "stdout"), "");
}

TEST_F(RunTest, TerminalConsoleShowsEveryLineBeforeThePrompt) {
  const Golden stopped = golden("refuse-at-first-pause");
  Terminal t;
  ASSERT_TRUE(open_raw_terminal(t));
  Child child = start_program(scratch_, dir(), t.terminal);
  ::close(t.terminal);
  EXPECT_EQ(read_errors_until(child, kPause), kPause);
  // Killed at the prompt: only what was written at once has reached the terminal.
  kill_and_wait(child, SIGKILL);
  const std::string shown = read_terminal(t.master);
  ::close(t.master);
  EXPECT_EQ(shown, stopped.out);
}

// A data file that arrives slowly, on a FIFO, with the console on a terminal: the line table
// stands on the terminal before the bus records are sent, and the bus table after them.
TEST_F(RunTest, LineTableIsShownBeforeTheBusRecordsArrive) {
  const std::string example = read_file(kExampleData);
  // The header and the two line records of the example, then its three bus records.
  std::size_t split = 0;
  for (int line = 0; line < 3; ++line)
    split = example.find('\n', split) + 1;
  const std::string lines = example.substr(0, split);
  const std::string buses = example.substr(split);
  ASSERT_EQ(buses, "(0,0) (0,0) (1.06,0) 0\n(40,30) (20,10) (1,0) 2\n(0,0) (45,15) (1,0) 1\n");
  const std::string report = golden("refuse-at-first-pause").out;
  const std::string last_line_row = "      2     3      0.0100    0.0400     0.0000   0.0200\r\n";
  const std::size_t table_end = report.find(last_line_row);
  ASSERT_NE(table_end, std::string::npos);
  const std::string up_to_line_table = report.substr(0, table_end + last_line_row.size());

  fs::remove(dir() / "ddidaMOX.dat");
  ASSERT_EQ(::mkfifo((dir() / "ddidaMOX.dat").c_str(), 0644), 0);
  Terminal t;
  ASSERT_TRUE(open_raw_terminal(t));
  Child child = start_program(scratch_, dir(), t.terminal);
  ::close(t.terminal);
  // Opens once the program opens its end.
  const int fifo = ::open((dir() / "ddidaMOX.dat").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fifo, 0) << std::strerror(errno);
  ASSERT_EQ(::write(fifo, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  // The bus records are not sent before the line table is on the terminal.
  const std::string before = read_terminal(t.master, up_to_line_table);
  EXPECT_EQ(before, up_to_line_table);
  ASSERT_EQ(::write(fifo, buses.data(), buses.size()), static_cast<ssize_t>(buses.size()));
  ::close(fifo);
  EXPECT_EQ(read_errors_until(child, kPause), kPause);
  kill_and_wait(child, SIGKILL);
  const std::string after = read_terminal(t.master);
  ::close(t.master);
  EXPECT_EQ(before + after, report);
}

TEST_F(RunTest, ClosedConsoleStillCompletesTheResultsFile) {
  const Golden complete = golden("three-bus");
  RunOptions options;
  options.input = kFourGo;
  options.close_console = true;
  const Outcome o = run(options);
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, complete.err);
  EXPECT_EQ(read_file(results()), complete.res);
}

}  // namespace
}  // namespace lf::e2e
