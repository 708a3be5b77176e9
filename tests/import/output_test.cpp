// loadflow-import's -o end to end: the writer itself is tested in tests/tools/; here, that the
// tool hands it the case file by whatever it was read through, that the shell's own
// redirections are written through as the shell opened them, and that the tool reports what
// the writer says.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/case_text.h"
#include "import/import_program.h"

namespace lf::importer::test {
namespace {

using e2e::Outcome;
using e2e::read_file;
using e2e::ScratchDir;
using e2e::write_file;

// Named another way than on the command line, the case file is still recognised.
TEST(ImportOutput, CaseFileAsOutputIsRefusedUnchanged) {
  ScratchDir scratch;
  const std::string text = CaseText{}.text();
  write_file(scratch.run() / "case.m", text);
  const Outcome o = run_import(scratch, scratch.run(), {"case.m", "-o", "./case.m"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "loadflow-import: the output ./case.m is the case file case.m\n");
  EXPECT_EQ(read_file(scratch.run() / "case.m"), text);
  EXPECT_EQ(names_in(scratch.run()), std::vector<std::string>{"case.m"});
}

TEST(ImportOutput, DashIsStandardOutput) {
  ScratchDir scratch;
  write_file(scratch.run() / "case.m", CaseText{}.text());
  const Outcome plain = run_import(scratch, scratch.run(), {"case.m"});
  const Outcome dash = run_import(scratch, scratch.run(), {"case.m", "-o", "-"});
  EXPECT_EQ(dash.status, 0) << dash.err;
  EXPECT_NE(dash.out, "");
  EXPECT_EQ(dash.out, plain.out);
  EXPECT_EQ(dash.err, plain.err);
  EXPECT_EQ(dash.err.substr(0, dash.err.find('\n')), "loadflow-import: case.m -> standard output");
  EXPECT_EQ(names_in(scratch.run()), std::vector<std::string>{"case.m"});
}

// "-" as the case is standard input: the same data file as from the file, the messages naming
// standard input.
TEST(ImportOutput, DashAsCaseIsStandardInput) {
  ScratchDir scratch;
  const std::string text = CaseText{}.text();
  write_file(scratch.run() / "case.m", text);
  const Outcome plain = run_import(scratch, scratch.run(), {"case.m"});
  e2e::RunOptions piped;
  piped.program = kImportProgram;
  piped.args = {"-"};
  piped.input = text;
  const Outcome dash = e2e::run_program(scratch, scratch.run(), piped);
  EXPECT_EQ(dash.status, 0) << dash.err;
  EXPECT_NE(dash.out, "");
  EXPECT_EQ(dash.out, plain.out);
  EXPECT_EQ(dash.err.substr(0, dash.err.find('\n')),
            "loadflow-import: standard input -> standard output");
  piped.input = "function mpc = x\n";
  const Outcome bad = e2e::run_program(scratch, scratch.run(), piped);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("loadflow-import: standard input: ", 0), 0u) << bad.err;
}

// Standard input on the case file is the case file, by any name; a file named "-" is not.
TEST(ImportOutput, CaseOnStandardInputIsKeptByAnyName) {
  ScratchDir scratch;
  const std::string text = CaseText{}.text();
  write_file(scratch.run() / "case.m", text);
  write_file(scratch.run() / "-", "junk\n");
  const Outcome plain = run_import(scratch, scratch.run(), {"case.m"});
  e2e::RunOptions piped;
  piped.program = kImportProgram;
  piped.input_path = scratch.run() / "case.m";
  for (const char* output : {"case.m", "/dev/stdin", "/dev/fd/0"}) {
    SCOPED_TRACE(output);
    piped.args = {"-", "-o", output};
    const Outcome o = e2e::run_program(scratch, scratch.run(), piped);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, std::string("loadflow-import: the output ") + output +
                         " is the case file on standard input\n");
  }
  EXPECT_EQ(read_file(scratch.run() / "case.m"), text);
  piped.args = {"-", "-o", "./-"};
  const Outcome dash = e2e::run_program(scratch, scratch.run(), piped);
  EXPECT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(read_file(scratch.run() / "-"), plain.out);
  EXPECT_EQ(names_in(scratch.run()), (std::vector<std::string>{"-", "case.m"}));
}

// What a shell's redirection opened is written through, never replaced: an appended file
// keeps its lines, a file the shell writes around the tool holds all, a deleted file is no
// new name.
TEST(ImportOutput, StandardStreamsAreWrittenAsTheShellOpenedThem) {
  ScratchDir scratch;
  write_file(scratch.run() / "case.m", CaseText{}.text());
  const Outcome plain = run_import(scratch, scratch.run(), {"case.m"});
  ASSERT_EQ(plain.status, 0);
  struct Row {
    const char* script;  // "$0" is the importer
    const char* file;    // what it leaves
    std::string holds;
  };
  const Row rows[] = {
      {"echo old > log.txt; \"$0\" case.m -o /dev/stdout >> log.txt 2>/dev/null", "log.txt",
       "old\n" + plain.out},
      {"{ echo h; \"$0\" case.m -o /dev/stdout; echo f; } > p.txt 2>/dev/null", "p.txt",
       "h\n" + plain.out + "f\n"},
      {"echo old > err.log; \"$0\" case.m -o /dev/stderr 2>> err.log", "err.log",
       "old\n" + plain.out + "loadflow-import: case.m -> /dev/stderr\n" +
           plain.err.substr(plain.err.find('\n') + 1)},
      {"echo old > fd.log; \"$0\" case.m -o /proc/self/fd/3 3>> fd.log 2>/dev/null", "fd.log",
       "old\n" + plain.out},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    const Outcome o = e2e::run_program(scratch, scratch.run(),
                                       e2e::shell_script(scratch, row.script, kImportProgram));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read_file(scratch.run() / row.file), row.holds);
    e2e::fs::remove(scratch.run() / row.file);
  }
  const Outcome gone = e2e::run_program(
      scratch, scratch.run(),
      e2e::shell_script(scratch,
                        "exec 3> gone.txt; rm gone.txt; \"$0\" case.m -o /dev/fd/3 2>/dev/null",
                        kImportProgram));
  EXPECT_EQ(gone.status, 0) << gone.err;
  EXPECT_EQ(names_in(scratch.run()), std::vector<std::string>{"case.m"});
}

// Standard output that the shell opened on the case file, to append or to read and write, is
// the case file all the same: refused before a byte is written, as `cat c.m >> c.m` is.
TEST(ImportOutput, StandardOutputOnTheCaseFileIsRefused) {
  ScratchDir scratch;
  const std::string text = CaseText{}.text();
  write_file(scratch.run() / "case.m", text);
  for (const char* script : {"\"$0\" case.m >> case.m", "\"$0\" case.m -o - 1<> case.m"}) {
    SCOPED_TRACE(script);
    const Outcome o = e2e::run_program(scratch, scratch.run(),
                                       e2e::shell_script(scratch, script, kImportProgram));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "loadflow-import: standard output is the case file case.m\n");
    EXPECT_EQ(read_file(scratch.run() / "case.m"), text);
  }
}

// A file with other names is written in place, so that they all hold the data file, and the
// tool says so before its summary.
TEST(ImportOutput, HardLinkedOutputIsWrittenInPlaceAndSaid) {
  ScratchDir scratch;
  write_file(scratch.run() / "case.m", CaseText{}.text());
  write_file(scratch.run() / "net.dat", "old\n");
  e2e::fs::create_hard_link(scratch.run() / "net.dat", scratch.run() / "ddidaMOX.dat");
  const Outcome plain = run_import(scratch, scratch.run(), {"case.m"});
  const Outcome o = run_import(scratch, scratch.run(), {"case.m", "-o", "net.dat"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')),
            "loadflow-import: net.dat has other hard links: written in place, not replaced");
  EXPECT_EQ(read_file(scratch.run() / "ddidaMOX.dat"), plain.out);
  EXPECT_EQ(names_in(scratch.run()),
            (std::vector<std::string>{"case.m", "ddidaMOX.dat", "net.dat"}));
}

// A file name reaches standard error as the case file's bytes do: escaped, and cut at 80
// characters.
TEST(ImportOutput, FileNamesInMessagesAreEscapedAndCut) {
  ScratchDir scratch;
  write_file(scratch.run() / "case.m", CaseText{}.text());
  struct Row {
    std::vector<std::string> args;
    std::string first_line;
  };
  const std::vector<Row> rows = {
      {{"no\x1b[2Jne.m"},
       "loadflow-import: cannot read case file no\\x1B[2Jne.m: No such file or directory"},
      {{std::string(100, 'c') + ".m"},
       "loadflow-import: cannot read case file " + std::string(80, 'c') +
           "...: No such file or directory"},
      {{"case.m", "-o", "none/a\nb"},
       "loadflow-import: cannot write none/a\\x0Ab: No such file or directory"},
      {{"case.m", "-o", "a\rb.dat"}, "loadflow-import: case.m -> a\\x0Db.dat"},
      {{"case.m", "second\a.m"},
       "loadflow-import: bad command line: a second case file 'second\\x07.m'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first_line);
    const Outcome o = run_import(scratch, scratch.run(), row.args);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), row.first_line);
  }
}

}  // namespace
}  // namespace lf::importer::test
