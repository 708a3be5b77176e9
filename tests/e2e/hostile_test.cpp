// Whole runs started the way a hostile user would: closed standard streams, links between the
// results file and the data file, a FIFO as the data file, a file-size limit, a full device,
// signals at a prompt, and junk on standard input and in the data file. Every run must end on
// its own (or by the signal it was sent) and leave the data file as it was.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "support/text.h"

namespace lf::e2e {
namespace {

using namespace std::chrono_literals;

using test::kFourGo;
const std::string& kPause = test::kPausePrompt;

// What a file of the run holds, told without following a link into a device or a FIFO.
std::string describe(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0)
    return "<absent>";
  if (S_ISLNK(info.st_mode))
    return "<link to " + fs::read_symlink(path).string() + ">";
  if (S_ISFIFO(info.st_mode))
    return "<fifo>";
  if (S_ISDIR(info.st_mode))
    return "<directory>";
  if (!S_ISREG(info.st_mode))
    return "<other>";
  const std::string bytes = read_file(path);
  if (bytes.size() <= (1u << 20))
    return bytes;
  return "<" + std::to_string(bytes.size()) + " bytes, hash " +
         std::to_string(std::hash<std::string>{}(bytes)) + ">";
}

// What a stream or file must hold afterwards.
struct Want {
  enum Kind {
    kExact,
    kPrefixOf,  // a prefix of the text: the rest was still in a buffer when the signal came
    kMatches,   // the regular expression, on the text with its locus line numbers masked
  };
  Kind kind = kExact;
  std::string text;
};
Want exact(std::string text) {
  return {Want::kExact, std::move(text)};
}
Want prefix_of(std::string text) {
  return {Want::kPrefixOf, std::move(text)};
}
Want matches(std::string pattern) {
  return {Want::kMatches, std::move(pattern)};
}

::testing::AssertionResult holds(const Want& want, const std::string& actual) {
  const std::string masked = mask_locus_lines(actual);
  bool ok = false;
  switch (want.kind) {
  case Want::kExact:
    ok = masked == mask_locus_lines(want.text);
    break;
  case Want::kPrefixOf:
    ok = want.text.starts_with(actual);
    break;
  case Want::kMatches:
    ok = std::regex_match(masked, std::regex(want.text));
    break;
  }
  if (ok)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "holds\n[" << actual.substr(0, 2000) << "]\nwanted\n["
                                       << want.text.substr(0, 2000) << "]";
}

struct HostileRun {
  std::string name;
  // Prepares the run directory (which holds the example data file) and the options.
  std::function<void(const fs::path& dir, RunOptions& options)> setup;
  int status = 0;  // the exit status, when `signal` is 0
  int signal = 0;  // the signal that must end the run
  Want out;
  Want err;
  Want results;
};

struct Reference {
  std::string out;
  std::string err;
  std::string results;
};

// The expected bytes of a golden case of tests/cases/.
Reference golden(const std::string& name) {
  const fs::path folder = kCasesDir / name;
  return {read_file(folder / "expected.stdout"), read_file(folder / "expected.stderr"),
          read_file(folder / "expected.res")};
}

void link_results_to_data(const fs::path& dir, RunOptions&) {
  fs::create_symlink("ddidaMOX.dat", dir / "dbarnode.res");
}

void write_data(const fs::path& dir, const std::string& bytes) {
  fs::remove(dir / "ddidaMOX.dat");
  write_file(dir / "ddidaMOX.dat", bytes);
}

void data_is_a_fifo(const fs::path& dir, RunOptions& options, std::string bytes,
                    std::chrono::milliseconds delay) {
  fs::remove(dir / "ddidaMOX.dat");
  ASSERT_EQ(::mkfifo((dir / "ddidaMOX.dat").c_str(), 0644), 0);
  options.fifo_writer = FifoWriter{dir / "ddidaMOX.dat", std::move(bytes), delay};
}

void data_links_to(const fs::path& dir, const fs::path& target) {
  fs::remove(dir / "ddidaMOX.dat");
  fs::create_symlink(target, dir / "ddidaMOX.dat");
}

TEST(HostileRunTest, EndsOnItsOwnAndLeavesTheDataFileAsItWas) {
  const std::string example = read_file(kExampleData);
  // The example answered with four "go" and with a refusal at the first pause.
  const Reference complete = golden("three-bus");
  const Reference at_pause1 = golden("refuse-at-first-pause");
  ASSERT_GT(at_pause1.results.size(), 512u);
  // The example refused at the second pause: what the results file holds at that pause has no
  // golden case, so a plain run of the example supplies it.
  Reference at_pause2;
  {
    ScratchDir scratch;
    fs::copy_file(kExampleData, scratch.run() / "ddidaMOX.dat");
    RunOptions options;
    options.input = "go\nno\n";
    const Outcome o = run_program(scratch, scratch.run(), options);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(o.err, kPause + "RESUMED\n" + kPause);
    ASSERT_TRUE(complete.results.starts_with(o.out));
    at_pause2 = {o.out, o.err, read_file(scratch.run() / "dbarnode.res")};
  }
  // A data file that ends at the header or before: the banner, then "End of file".
  const Reference banner_only = {test::banner_bytes(), data_failure("ddidaMOX.dat", "End of file"),
                                 test::banner_bytes()};
  const std::string header = "3 2 0.0001 100 1\n";

  const std::string results_is_data =
      "At line # of file run.cpp (unit = 3, file = '')\n"
      "Fatal run-time error: 'dbarnode.res' is the data file 'ddidaMOX.dat'\n";
  const auto results_failure = [](const std::string& reason) {
    return "At line # of file [a-z_]+\\.cpp \\(unit = 3, file = 'dbarnode\\.res'\\)\n"
           "Fatal run-time error: " +
           reason + "\n";
  };
  const auto closing = [](std::vector<int> fds) {
    return [fds](const fs::path&, RunOptions& options) {
      options.input = kFourGo;
      options.closed = fds;
    };
  };
  const auto answering = [](std::string input) {
    return [input](const fs::path&, RunOptions& options) { options.input = input; };
  };
  const auto signal_at_pause2 = [&](int sig, const char* name) {
    return HostileRun{std::string(name) + " at pause 2",
                      [sig](const fs::path&, RunOptions& options) {
                        options.input = "go\n";
                        options.feed = Feed::kPipeHeldOpen;
                        options.signal_at = SignalAt{kPause + "RESUMED\n" + kPause, sig};
                      },
                      -1,
                      sig,
                      prefix_of(at_pause2.out),
                      exact(at_pause2.err),
                      exact(at_pause2.results)};
  };
  std::mt19937 junk_bits(11);
  std::string junk(65536, '\0');
  for (char& c : junk)
    c = static_cast<char>(junk_bits() & 0xff);

  const std::vector<HostileRun> runs = {
      // A closed standard stream is discarded, and no file of the run takes its place.
      {"standard input closed", closing({0}), 0, 0, exact(at_pause1.out), exact(at_pause1.err),
       exact(at_pause1.results)},
      {"standard output closed", closing({1}), 0, 0, exact(""), exact(complete.err),
       exact(complete.results)},
      {"standard error closed", closing({2}), 0, 0, exact(complete.out), exact(""),
       exact(complete.results)},
      {"standard output and error closed", closing({1, 2}), 0, 0, exact(""), exact(""),
       exact(complete.results)},
      {"all three closed", closing({0, 1, 2}), 0, 0, exact(""), exact(""),
       exact(at_pause1.results)},

      // The results file is never the data file, through any link; nothing is written.
      {"results file a symbolic link to the data file", link_results_to_data, 2, 0, exact(""),
       exact(results_is_data), exact("<link to ddidaMOX.dat>")},
      {"results file a hard link to the data file",
       [](const fs::path& dir, RunOptions&) {
         fs::create_hard_link(dir / "ddidaMOX.dat", dir / "dbarnode.res");
       },
       2, 0, exact(""), exact(results_is_data), exact(example)},
      {"data file a symbolic link to the results file",
       [](const fs::path& dir, RunOptions&) {
         fs::rename(dir / "ddidaMOX.dat", dir / "dbarnode.res");
         fs::create_symlink("dbarnode.res", dir / "ddidaMOX.dat");
       },
       2, 0, exact(""), exact(results_is_data), exact(example)},

      // A FIFO ends where its writer closes it, as the same bytes in a regular file would.
      {"data file a FIFO whose writer sends the header only",
       [&](const fs::path& dir, RunOptions& options) {
         options.input = kFourGo;
         data_is_a_fifo(dir, options, header, 0ms);
       },
       2, 0, exact(banner_only.out), exact(banner_only.err), exact(banner_only.results)},
      {"data file a FIFO whose writer comes after a second",
       [&](const fs::path& dir, RunOptions& options) {
         options.input = kFourGo;
         data_is_a_fifo(dir, options, example, 1000ms);
       },
       0, 0, exact(complete.out), exact(complete.err), exact(complete.results)},

      // A refused write of the results file ends the run with the failure report; the console
      // copy held so far is written out at the end.
      {"file-size limit 0",
       [](const fs::path&, RunOptions& options) { options.file_size_limit = 0; }, 2, 0,
       exact(at_pause1.out), matches(results_failure("File too large")), exact("")},
      {"file-size limit of one 512-byte block",
       [](const fs::path&, RunOptions& options) { options.file_size_limit = 512; }, 2, 0,
       exact(at_pause1.out), matches(results_failure("File too large")),
       exact(at_pause1.results.substr(0, 512))},
      {"results file on /dev/full",
       [](const fs::path& dir, RunOptions&) {
         fs::create_symlink("/dev/full", dir / "dbarnode.res");
       },
       2, 0, exact(at_pause1.out), matches(results_failure("No space left on device")),
       exact("<link to /dev/full>")},

      // Killed while it waits: the results file holds everything written before the prompt.
      signal_at_pause2(SIGTERM, "SIGTERM"),
      signal_at_pause2(SIGINT, "SIGINT"),
      signal_at_pause2(SIGHUP, "SIGHUP"),

      // Standard input that is not a "go": the run stops at the first pause.
      {"standard input /dev/null",
       [](const fs::path&, RunOptions& options) { options.input_path = "/dev/null"; }, 0, 0,
       exact(at_pause1.out), exact(at_pause1.err), exact(at_pause1.results)},
      {"standard input a directory",
       [](const fs::path& dir, RunOptions& options) { options.input_path = dir; }, 0, 0,
       exact(at_pause1.out), exact(at_pause1.err), exact(at_pause1.results)},
      {"endless lines other than go",
       [](const fs::path&, RunOptions& options) {
         options.input = "gone\n";
         options.feed = Feed::kPipeEndless;
       },
       0, 0, exact(at_pause1.out), exact(at_pause1.err), exact(at_pause1.results)},
      {"a 10 MB answer line", answering("go" + std::string(10 << 20, 'o') + "\n"), 0, 0,
       exact(at_pause1.out), exact(at_pause1.err), exact(at_pause1.results)},

      // Data files that are no network: the failure report of the data channel.
      {"data file /dev/zero",
       [](const fs::path& dir, RunOptions& options) {
         options.input = kFourGo;
         data_links_to(dir, "/dev/zero");
       },
       2, 0, exact(banner_only.out),
       exact(data_failure("ddidaMOX.dat", "Bad integer for item 1 in list input")),
       exact(banner_only.results)},
      {"data file /dev/null",
       [](const fs::path& dir, RunOptions& options) {
         options.input = kFourGo;
         data_links_to(dir, "/dev/null");
       },
       2, 0, exact(banner_only.out), exact(banner_only.err), exact(banner_only.results)},
      {"data file a directory",
       [](const fs::path& dir, RunOptions& options) {
         options.input = kFourGo;
         fs::remove(dir / "ddidaMOX.dat");
         fs::create_directory(dir / "ddidaMOX.dat");
       },
       2, 0, exact(banner_only.out), exact(data_failure("", "'ddidaMOX.dat' is a directory")),
       exact(banner_only.results)},
      {"data file of 100 MB of blanks",
       [](const fs::path& dir, RunOptions& options) {
         options.input = kFourGo;
         write_data(dir, std::string(100 << 20, ' '));
       },
       2, 0, exact(banner_only.out), exact(banner_only.err), exact(banner_only.results)},
      {"data file of binary junk",
       [&](const fs::path& dir, RunOptions& options) {
         options.input = kFourGo;
         write_data(dir, junk);
       },
       2, 0, exact(banner_only.out),
       matches("At line # of file lei\\.cpp \\(unit = 1, file = 'ddidaMOX\\.dat'\\)\n"
               "Fatal run-time error: [^\n]+\n"),
       exact(banner_only.results)},
      {"data file of NUL bytes",
       [](const fs::path& dir, RunOptions& options) {
         options.input = kFourGo;
         write_data(dir, std::string(4096, '\0'));
       },
       2, 0, exact(banner_only.out),
       exact(data_failure("ddidaMOX.dat", "Bad integer for item 1 in list input")),
       exact(banner_only.results)},
  };

  for (const HostileRun& run : runs) {
    SCOPED_TRACE(run.name);
    ScratchDir scratch;
    const fs::path dir = scratch.run();
    fs::copy_file(kExampleData, dir / "ddidaMOX.dat");
    RunOptions options;
    options.pipes = true;
    // Only a hang comes near this, also in the sanitizer build on a slow, busy machine (100 MB
    // of blanks: about 5 s in that build on an idle fast one).
    options.timeout = 120s;
    run.setup(dir, options);
    const std::string data_before = describe(dir / "ddidaMOX.dat");

    const auto start = std::chrono::steady_clock::now();
    const Outcome o = run_program(scratch, dir, options);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (took > 500ms)
      std::cout << "  " << run.name << ": " << took.count() << " ms\n";

    if (o.timed_out) {
      ADD_FAILURE() << "hangs: killed after " << options.timeout.count() << " ms";
      continue;
    }
    EXPECT_EQ(o.signal, run.signal);
    if (run.signal == 0) {
      EXPECT_EQ(o.status, run.status);
    }
    EXPECT_TRUE(holds(run.out, o.out)) << "standard output";
    EXPECT_TRUE(holds(run.err, o.err)) << "standard error";
    EXPECT_TRUE(holds(run.results, describe(dir / "dbarnode.res"))) << "results file";
    EXPECT_EQ(describe(dir / "ddidaMOX.dat"), data_before) << "data file";
  }
}

}  // namespace
}  // namespace lf::e2e
