// Whole runs of the built program on data files that are missing, fill the storage or cannot be
// opened or read. Data files that end early or hold a bad value run as golden cases
// (tests/cases/reader-*); every check of the reader is tested from memory
// (tests/input/network_reader_test.cpp).

#include <gtest/gtest.h>

#include "e2e/run_program.h"
#include "support/text.h"
#include "support/unprivileged.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char kThreeBus[] =
    "3 2 0.0001 100 1\n"
    "1 2 (0.02,0.06) (0.0,0.03)\n"
    "2 3 (0.01,0.04) (0.0,0.02)\n"
    "(0,0) (0,0) (1.06,0) 0\n"
    "(40,30) (20,10) (1,0) 2\n"
    "(0,0) (45,15) (1,0) 1\n";

// The rows of lines 1 and 2 of the three-bus file: buses in columns 7 and 13, then F10.4 twice
// and F9.4 twice from column 16.
const char kLineRows[] =
    "      1     2      0.0200    0.0600     0.0000   0.0300\r\n"
    "      2     3      0.0100    0.0400     0.0000   0.0200\r\n";

using lf::e2e::data_failure;
using lf::e2e::mask_locus_lines;
using lf::e2e::Outcome;
using lf::e2e::read_file;
using lf::e2e::write_file;

// A scratch directory that the program runs in, open to every user; the captured streams lie
// beside it.
class ReaderRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(scratch_.root(), fs::perms::all);
    fs::permissions(dir_, fs::perms::all);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(data(), fs::perms::owner_all, ignored);
  }

  fs::path data() const { return dir_ / "ddidaMOX.dat"; }
  fs::path results() const { return dir_ / "dbarnode.res"; }

  // Runs the program with `input` on standard input; with `unprivileged`, so that the data
  // file's permissions bind it. Status 126 or 127: the program could not be started.
  Outcome run(const std::string& input = "", bool unprivileged = false) {
    lf::e2e::RunOptions options;
    options.input = input;
    if (unprivileged) {
      const lf::test::Unprivileged as = lf::test::unprivileged(lf::e2e::kProgram, scratch_.root());
      options.program = as.program;
      options.user = as.user;
    }
    return lf::e2e::run_program(scratch_, dir_, options);
  }

  lf::e2e::ScratchDir scratch_;
  fs::path dir_ = scratch_.run();
};

TEST_F(ReaderRun, MissingDataFileIsCreatedEmptyAndEndsTheRun) {
  const Outcome o = run();
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(mask_locus_lines(o.err), data_failure("ddidaMOX.dat", "End of file"));
  ASSERT_TRUE(fs::is_regular_file(data()));
  EXPECT_EQ(fs::file_size(data()), 0u);
  // The banner and nothing after it, on both channels.
  EXPECT_EQ(o.out, lf::test::banner_bytes());
  EXPECT_EQ(read_file(results()), o.out);
}

// Up to the capacity nothing is refused: 15 buses in a ring of 15 lines.
TEST_F(ReaderRun, CapacityLimitsAreAccepted) {
  std::string text = "15 15 0.1 100 15\n";
  for (int i = 1; i <= 15; ++i)
    text += std::to_string(i) + " " + std::to_string(i % 15 + 1) + " (1,1) (0,0)\n";
  for (int i = 1; i <= 15; ++i)
    text += std::string("(0,0) (0,0) (1,0) ") + (i == 15 ? "0" : "1") + "\n";
  write_file(data(), text);
  const Outcome o = run();
  EXPECT_EQ(o.status, 0);  // stopped at pause point 1 by the empty answer
  EXPECT_EQ(o.err, lf::test::kPausePrompt);
}

TEST_F(ReaderRun, DataFileIsNeverWritten) {
  write_file(data(), kThreeBus);
  const Outcome o = run(lf::test::kFourGo);
  EXPECT_EQ(read_file(data()), kThreeBus);
  EXPECT_NE(o.out.find(kLineRows), std::string::npos);
}

// The channel reads 8192 bytes at a time: blank lines before the header put the seam between
// the 0 and the point of the first impedance.
TEST_F(ReaderRun, ValueAcrossTheChannelBuffer) {
  const std::string text = std::string(8169, '\n') + kThreeBus;
  ASSERT_EQ(text.substr(8191, 4), "0.02");
  write_file(data(), text);
  const Outcome o = run();
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find(kLineRows), std::string::npos);
}

TEST_F(ReaderRun, DataFileIsADirectory) {
  fs::create_directory(data());
  const Outcome o = run();
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(mask_locus_lines(o.err), data_failure("", "'ddidaMOX.dat' is a directory"));
}

// What the data file's permissions leave the program: no open at all, a write-only channel that
// fails at the first read, or a read-only one that serves the whole read. The file is never
// written.
TEST_F(ReaderRun, DataFilePermissions) {
  using fs::perms;
  struct Row {
    const char* what;
    perms mode;
    int status;
    std::string err;  // standard error, the locus masked
    bool line_rows;   // the line table's rows stand on standard output
  };
  const Row rows[] = {
      {"no permission", perms::none, 2,
       data_failure("", "Permission denied trying to open file 'ddidaMOX.dat'"), false},
      {"write only", perms::owner_write | perms::others_write, 2,
       data_failure("ddidaMOX.dat", "Cannot read from file opened for WRITE"), false},
      {"read only", perms::owner_read | perms::group_read | perms::others_read, 0,
       lf::test::kPausePrompt, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::error_code ignored;
    fs::permissions(data(), perms::owner_all, ignored);
    write_file(data(), kThreeBus);
    fs::permissions(data(), row.mode);
    const Outcome o = run("", true);
    if (o.status == 126 || o.status == 127)
      GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(o.status, row.status);
    EXPECT_EQ(mask_locus_lines(o.err), row.err);
    EXPECT_EQ(o.out.find(kLineRows) != std::string::npos, row.line_rows);
    fs::permissions(data(), perms::owner_all);
    EXPECT_EQ(read_file(data()), kThreeBus);
  }
}

}  // namespace
