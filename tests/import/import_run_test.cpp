// loadflow-import run as a user runs it: arguments, files, standard streams, exit statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "import/case_text.h"
#include "import/import_program.h"
#include "support/text.h"
#include "support/unprivileged.h"

namespace lf::importer::test {
namespace {

using e2e::Outcome;
using e2e::read_file;
using e2e::ScratchDir;
using e2e::write_file;
using e2e::fs::path;

// The file that the importer is expected to write for an unmodified CaseText. The first line
// starts with the bus count, line count, tolerance and base MVA. The 1e-06 is what a run without
// --tol yields. Bus lines end in the data file's own kind code, which differs from the case's: the
// slack bus (3 in a case) gives 0, a generator bus 2 and a load bus 1.
constexpr const char* kDefaultData =
    "3 2 1e-06 100 1\n"
    "1 2 (0.02,0.06) (0,0.03)\n"
    "2 3 (0.01,0.04) (0,0.02)\n"
    "(0,0) (0,0) (1.06,0) 0\n"
    "(40,30) (20,10) (1,0) 2\n"
    "(0,0) (45,15) (1,0) 1\n";

// Renumbering is tested by giving the third bus the number 7. The data file numbers buses by their
// position, so its bytes must still equal kDefaultData, and only the bus map in the summary shows
// the 7.
TEST(ImportRun, WritesStandardOutputAndTheSummaryOnStandardError) {
  ScratchDir scratch;
  CaseText c;
  c.bus[2] = "7 1 45 15 0 0 1 1 0 230 1 1.1 0.9";
  // The branch has to name bus 7 as well, or it would point at a bus that no longer exists. Its
  // charging of 0.04 appears in the data file as (0,0.02), half of it for each end of the line.
  c.branch[1] = "2 7 0.01 0.04 0.04 250 250 250 0 0 1";
  // The last column is the branch status. With 0 the branch is left out of the data and of the
  // line count, which stays 2, but the summary must still name it.
  c.branch.push_back("1 7 0.01 0.04 0.04 250 250 250 0 0 0");
  write_file(scratch.run() / "case.m", c.text());
  const Outcome o = run_import(scratch, scratch.run(), {"case.m"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, kDefaultData);
  EXPECT_EQ(o.err,
            "loadflow-import: case.m -> standard output\n"
            "  buses 3, lines 2, slack bus 1\n"
            "  regulated buses: 2\n"
            "  bus map (data-file bus -> case bus): 1->1 2->2 3->7\n"
            "  generators' reactive limits are not enforced; finite Qmax or Qmin at mpc.gen rows "
            "1 (bus 1), 2 (bus 2)\n"
            "  skipped mpc.branch row 3 (line 16), branch 1-7: out of service\n");
}

// A case saved with CR LF line ends imports to the same data file and summary.
TEST(ImportRun, CrLfLineEndsImportAlike) {
  ScratchDir scratch;
  const std::string lf_text = read_file(kImportCases / "three-bus.m");
  std::vector<std::string> lines;
  // Each pass takes the text up to a line feed and goes on one past it. For "a\nb\n" that gives
  // "a" and "b", and the loop ends with at equal to the size of 4. The walk relies on the text
  // ending with a line feed.
  for (std::size_t at = 0; at < lf_text.size();) {
    const std::size_t end = lf_text.find('\n', at);
    lines.push_back(lf_text.substr(at, end - at));
    at = end + 1;
  }
  write_file(scratch.run() / "lf.m", lf_text);
  write_file(scratch.run() / "crlf.m", ::lf::test::crlf_lines(lines));
  const Outcome lf_run = run_import(scratch, scratch.run(), {"lf.m"});
  const Outcome crlf_run = run_import(scratch, scratch.run(), {"crlf.m"});
  EXPECT_EQ(lf_run.status, 0) << lf_run.err;
  EXPECT_EQ(crlf_run.status, 0) << crlf_run.err;
  EXPECT_EQ(crlf_run.out, lf_run.out);
  // The first summary line names the input file, so it differs between the two runs. The
  // comparison starts at the first line feed, after that name.
  EXPECT_EQ(crlf_run.err.substr(crlf_run.err.find('\n')), lf_run.err.substr(lf_run.err.find('\n')));
}

// The steps share one scratch directory and depend on their order: the successful run creates
// net.dat, and the failing runs after it must leave that file and the list of names unchanged.
TEST(ImportRun, OutputFileAppearsWholeOrNotAtAll) {
  ScratchDir scratch;
  write_file(scratch.run() / "case.m", CaseText{}.text());
  CaseText refused;
  // The ninth column is the tap ratio. The row is well formed, but the program cannot model 0.95,
  // so the case is refused with status 4 and not reported as malformed.
  refused.branch[1] = "2 3 0.01 0.04 0.04 0 0 0 0.95 0 1";
  write_file(scratch.run() / "tap.m", refused.text());
  write_file(scratch.run() / "broken.m", "mpc.version = '2';\nmpc.bus = [1 2\n");

  // Success: the file holds the data, no temporary file is left beside it.
  Outcome o = run_import(scratch, scratch.run(), {"--tol", "0.0001", "case.m", "-o", "net.dat"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  const std::string written = read_file(scratch.run() / "net.dat");
  // Only the tolerance may differ from the default run. The first nine characters, "3 2 1e-06",
  // are cut from kDefaultData and "3 2 1e-04" is put in their place, so 0.0001 is also checked to
  // be written in exponent form.
  EXPECT_EQ(written,
            "3 2 1e-04" + std::string(kDefaultData).substr(std::string("3 2 1e-06").size()));
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "loadflow-import: case.m -> net.dat");
  // names_in lists hidden names too, so comparing the whole list also catches a temporary file
  // left behind after a successful write.
  EXPECT_EQ(names_in(scratch.run()),
            (std::vector<std::string>{"broken.m", "case.m", "net.dat", "tap.m"}));
  // The long options take their value after "=" as well.
  o = run_import(scratch, scratch.run(), {"--tol=0.0001", "case.m", "-o", "net.dat"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(read_file(scratch.run() / "net.dat"), written);

  // Refused and malformed: no new file, and an existing one stays as it was.
  o = run_import(scratch, scratch.run(), {"tap.m", "-o", "new.dat"});
  EXPECT_EQ(o.status, 4);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "loadflow-import: tap.m: refused: mpc.branch row 2 (line 15), branch 2-3: tap ratio "
            "0.95; the program has no off-nominal transformers\n");
  // This time the target exists. The check of written at the end proves that neither this refusal
  // nor the syntax error after it truncated or replaced the file.
  o = run_import(scratch, scratch.run(), {"tap.m", "-o", "net.dat"});
  EXPECT_EQ(o.status, 4);
  o = run_import(scratch, scratch.run(), {"broken.m", "-o", "net.dat"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "loadflow-import: broken.m:2: '[' is never closed\n");
  EXPECT_EQ(names_in(scratch.run()),
            (std::vector<std::string>{"broken.m", "case.m", "net.dat", "tap.m"}));
  EXPECT_EQ(read_file(scratch.run() / "net.dat"), written);
}

// A start that is not flat: angles at every bus, Vm apart from Vg. --flat puts the load bus at
// (1, 0) and the generator buses at (Vg, 0); nothing else changes. The polar values: Va * pi,
// then / 180, cos and sin, then * Vm, each rounded to binary64 (mpmath at 200 bits).
TEST(ImportRun, FlatStartReplacesOnlyTheInitialVoltages) {
  ScratchDir scratch;
  CaseText c;
  c.bus[0] = "1 3 0 0 0 0 1 1.06 -2 230 1 1.1 0.9";
  c.bus[1] = "2 2 20 10 0 0 1 0.98 -3 230 1 1.1 0.9";
  c.bus[2] = "3 1 45 15 0 0 1 0.95 -7 230 1 1.1 0.9";
  // The set voltage Vg of 1.04 differs on purpose from the Vm of 0.98 in the bus row. Without
  // --flat the generator bus takes its magnitude from Vg and its angle from the bus row: 1.04 *
  // cos(-3 degrees) is about 1.03857, the value expected below. Had Vm been used, the result would
  // be near 0.9787.
  c.gen[1] = "2 40 30 300 -300 1.04 100 1 300 10";
  write_file(scratch.run() / "case.m", c.text());
  const Outcome plain = run_import(scratch, scratch.run(), {"case.m"});
  const Outcome flat = run_import(scratch, scratch.run(), {"--flat", "case.m"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(flat.status, 0) << flat.err;
  const std::string head =
      "3 2 1e-06 100 1\n"
      "1 2 (0.02,0.06) (0,0.03)\n"
      "2 3 (0.01,0.04) (0,0.02)\n";
  EXPECT_EQ(plain.out, head +
                           "(0,0) (0,0) (1.0593542766402415,-0.03699346650465103) 0\n"
                           "(40,30) (20,10) (1.0385747161447567,-0.054429394492661584) 2\n"
                           "(0,0) (45,15) (0.9429188440592559,-0.1157758762348901) 1\n");
  EXPECT_EQ(flat.out, head +
                          "(0,0) (0,0) (1.06,0) 0\n"
                          "(40,30) (20,10) (1.04,0) 2\n"
                          "(0,0) (45,15) (1,0) 1\n");
  // Both runs read the same case.m, so the whole summary can be compared, its first line included.
  // The choice of starting voltages must not show in it.
  EXPECT_EQ(flat.err, plain.err);
}

// The feeder in ohms and kW with its conversion statements and the same feeder in per unit and
// MW, written with the values those statements compute: the same data file, byte for byte.
TEST(ImportRun, FeederInOhmsAndInPerUnitImportToTheSameBytes) {
  ScratchDir scratch;
  const Outcome ohm =
      run_import(scratch, scratch.run(), {(kImportCases / "feeder-ohm.m").string()});
  const Outcome pu = run_import(scratch, scratch.run(), {(kImportCases / "feeder-pu.m").string()});
  ASSERT_EQ(ohm.status, 0) << ohm.err;
  ASSERT_EQ(pu.status, 0) << pu.err;
  // Equal bytes require the evaluated statements to give the same binary64 values as the numbers
  // written in the per-unit file. A difference in the last bit could already change a printed
  // digit.
  EXPECT_EQ(ohm.out, pu.out);
  // The inner find locates the end of the first line and the outer one the end of the second, so
  // the slice holds exactly two lines with their line feeds. It pins real values, since two
  // outputs that were wrong in the same way would still be equal.
  EXPECT_EQ(ohm.out.substr(0, ohm.out.find('\n', ohm.out.find('\n') + 1) + 1),
            "12 11 1e-06 10 1\n"
            "1 2 (0.005752591161723931,0.002932448856844086) (0,0)\n");
  EXPECT_NE(ohm.err.find("\n  evaluated 6 statements: r, x divided by 16.0276; Pd, Qd divided "
                         "by 1000\n"),
            std::string::npos)
      << ohm.err;
  // The per-unit case has nothing to convert, so its summary must not contain the line about
  // evaluated statements.
  EXPECT_EQ(pu.err.find("evaluated"), std::string::npos) << pu.err;
}

// How the file is saved changes nothing: a byte-order mark, CR alone ending lines.
TEST(ImportRun, ByteOrderMarkAndCrLineEndsImportAlike) {
  ScratchDir scratch;
  const std::string text = read_file(kImportCases / "five-bus.m");
  std::string cr = text;
  // Every line feed becomes a carriage return in place, so the file keeps its length and contains
  // no line feed at all. A reader that splits on line feeds alone would see a single line.
  for (char& ch : cr) {
    if (ch == '\n')
      ch = '\r';
  }
  write_file(scratch.run() / "lf.m", text);
  write_file(scratch.run() / "bom.m", "\xEF\xBB\xBF" + text);
  write_file(scratch.run() / "cr.m", cr);
  const Outcome lf_run = run_import(scratch, scratch.run(), {"lf.m"});
  ASSERT_EQ(lf_run.status, 0) << lf_run.err;
  for (const char* name : {"bom.m", "cr.m"}) {
    SCOPED_TRACE(name);
    const Outcome o = run_import(scratch, scratch.run(), {name});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, lf_run.out);
    EXPECT_EQ(o.err.substr(o.err.find('\n')), lf_run.err.substr(lf_run.err.find('\n')));
  }
  // A fault in a CR file is reported at its line as an editor counts it.
  write_file(scratch.run() / "bad.m", "mpc.version = '2';\rmpc.baseMVA = 100 200;\r");
  const Outcome bad = run_import(scratch, scratch.run(), {"bad.m"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "loadflow-import: bad.m:2: unexpected '2' after mpc.baseMVA\n");
}

// Refused (4) or malformed (2), each with its message, and nothing on standard output: what the
// network holds beyond the model (a DC line, three-phase elements) is refused, not dropped; a
// statement that is not evaluated (test code after the matrices) is named for what it is.
TEST(ImportRun, DcLinesThreePhaseAndUnreadCasesAreRefusedWithTheirReason) {
  CaseText dc;
  dc.extra = "mpc.dcline = [\n 1 3 1 10 8.9 0 0 1.01 1 1 100 -10 10 -10 10 0 0\n];\n";
  CaseText three_phase;
  three_phase.extra =
      "mpc.bus3p = [\n 1 3 1 1 1 1 0 -120 120;\n 2 1 1 1 1 1 0 -120 120\n];\n"
      "mpc.gen3p = [1 1 1 1 1 1 1 1 1 1];\n";
  CaseText test_code;
  test_code.extra = "disp(mpc.bus);\n";
  const struct {
    std::string name, text;
    int status;
    std::string err;
  } cases[] = {
      {"dc.m", dc.text(), 4,
       "loadflow-import: dc.m: refused: mpc.dcline row 1 (line 18): an in-service DC line "
       "from bus 1 to bus 3; the program has no DC lines\n"},
      {"3p.m", three_phase.text(), 4,
       "loadflow-import: 3p.m: refused: mpc.bus3p (line 17): 2 three-phase buses; the program "
       "has no three-phase elements\n"
       "loadflow-import: 3p.m: refused: mpc.gen3p (line 21): 1 three-phase generator; the "
       "program has no three-phase elements\n"},
      {"ext.m", test_code.text(), 2,
       "loadflow-import: ext.m:17: a call of 'disp' is not evaluated, so nothing was written\n"},
      {"v1.m", "function [baseMVA, bus, gen, branch] = case3\nbaseMVA = 100;\n", 2,
       "loadflow-import: v1.m:1: version 1 case files are not read; save the case as "
       "version 2\n"},
  };
  // Each case gets a scratch directory of its own, so no file from an earlier case can affect the
  // result.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    write_file(scratch.run() / c.name, c.text);
    const Outcome o = run_import(scratch, scratch.run(), {c.name});
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

// A case far beyond the capacity: the capacity first, twenty refusals, then a count of the
// rest; a few lines, whatever the size.
TEST(ImportRun, AHugeCaseIsRefusedInAFewLines) {
  ScratchDir scratch;
  CaseText c;
  c.bus.clear();
  c.bus.push_back("1 3 0 0 0 0 1 1.06 0 230 1 1.1 0.9");
  // Row 1 has no shunt and rows 2 to 3000 have one each. Only the first 1024 rows are kept, so
  // rows 2 to 1024 give the 1023 shunts that are counted.
  for (int b = 2; b <= 3000; ++b)
    c.bus.push_back(std::to_string(b) + " 1 1 1 0 0.5 1 1 0 230 1 1.1 0.9");  // a shunt each
  write_file(scratch.run() / "huge.m", c.text());
  const Outcome o = run_import(scratch, scratch.run(), {"huge.m"});
  EXPECT_EQ(o.status, 4);
  EXPECT_EQ(o.out, "");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < o.err.size();) {
    const std::size_t end = o.err.find('\n', at);
    lines.push_back(o.err.substr(at, end - at));
    at = end + 1;
  }
  // One line for the capacity, twenty for single refusals and one for the remaining count make 22.
  // This is an ASSERT because lines[21] is read further down.
  ASSERT_EQ(lines.size(), 22u) << o.err;
  EXPECT_EQ(lines[0],
            "loadflow-import: huge.m: refused: the case has 3000 buses; the program holds at most "
            "15 (rows of a matrix after its first 1024 are not checked)");
  EXPECT_EQ(lines[1],
            "loadflow-import: huge.m: refused: mpc.bus row 2 (line 6): bus 2 has a shunt (Gs 0, "
            "Bs 0.5); the program has no bus shunts");
  // The 1023 shunts of the kept rows less the twenty listed; with rows beyond the first 1024
  // not kept, no bus is called unconnected or missing.
  EXPECT_EQ(lines[21], "loadflow-import: huge.m: refused: and 1003 more: 1003 bus shunt");
}

// Short of memory (ulimit -v, through a shell), the tool says so and ends with status 2: the
// old data file stays whole, and no temporary file is left.
TEST(ImportRun, OutOfMemoryEndsWithStatusTwoAndTheOldFileWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory is far beyond any ulimit -v";
#endif
  ScratchDir scratch;
  write_file(scratch.run() / "small.m", CaseText{}.text());
  CaseText big;
  // The load is still 45, but its text has 30 million zeros after the point. The file stays below
  // the 256 MiB size bound, so memory is what stops the run and not the size check.
  big.bus[2] = "3 1 45." + std::string(30'000'000, '0') + " 15 0 0 1 1 0 230 1 1.1 0.9";
  write_file(scratch.run() / "big.m", big.text());
  e2e::RunOptions shell;
  shell.program = "/bin/sh";
  // ulimit -v counts in KiB, so 40000 allows about 39 MiB of address space. After -c and its
  // script, sh takes the next argument as $0, which passes the program's path without quoting it
  // into the script. With exec the importer replaces the shell, so the status and any signal are
  // its own.
  const auto limited = [&](const char* input) {
    shell.args = {"-c", std::string("ulimit -v 40000; exec \"$0\" ") + input + " -o out.dat",
                  kImportProgram.string()};
    return e2e::run_program(scratch, scratch.run(), shell);
  };
  const Outcome small = limited("small.m");
  // The small case shows first that the program can start at all under the limit, and it writes
  // the out.dat that the large case must leave alone. Where it cannot start, the test would say
  // nothing about running out of memory, so it is skipped.
  if (small.status != 0)
    GTEST_SKIP() << "the importer does not run within ulimit -v 40000 here: " << small.err;
  const std::string data = read_file(scratch.run() / "out.dat");
  const Outcome o = limited("big.m");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "loadflow-import: not enough memory to read big.m\n");
  EXPECT_EQ(read_file(scratch.run() / "out.dat"), data);
  EXPECT_EQ(names_in(scratch.run()), (std::vector<std::string>{"big.m", "out.dat", "small.m"}));
}

TEST(ImportRun, UnwritableOutputFailsWithStatusTwo) {
  ScratchDir scratch;
  write_file(scratch.run() / "case.m", CaseText{}.text());
  e2e::fs::create_directory(scratch.run() / "dir");
  // Two ways for the output to fail: its directory does not exist, or the target is itself a
  // directory.
  for (const char* target : {"missing/net.dat", "dir"}) {
    SCOPED_TRACE(target);
    const Outcome o = run_import(scratch, scratch.run(), {"case.m", "-o", target});
    EXPECT_EQ(o.status, 2);
    // rfind with position 0 tests for a prefix. The system's reason follows the prefix and is left
    // open.
    EXPECT_EQ(o.err.rfind(std::string("loadflow-import: cannot write ") + target + ": ", 0), 0u)
        << o.err;
  }
  EXPECT_EQ(names_in(scratch.run()), (std::vector<std::string>{"case.m", "dir"}));
  EXPECT_TRUE(e2e::fs::is_empty(scratch.run() / "dir"));
}

TEST(ImportRun, RefusedPermissionsFailWithStatusTwo) {
  ScratchDir scratch;
  const path dir = scratch.run();
  write_file(dir / "locked.m", CaseText{}.text());
  write_file(dir / "case.m", CaseText{}.text());
  e2e::fs::create_directory(dir / "ro");
  ASSERT_EQ(::chmod((dir / "locked.m").c_str(), 0), 0);
  ASSERT_EQ(::chmod((dir / "case.m").c_str(), 0644), 0);
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
  // The run may be made as another user, who must be able to enter the scratch directory and read
  // case.m whatever the umask was. Otherwise it could fail for a reason other than the two under
  // test.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  // Permission bits do not stop root, so the program and the user for the run come from this
  // helper. Run as root, the importer would read locked.m and write into ro.
  const ::lf::test::Unprivileged as = ::lf::test::unprivileged(kImportProgram, scratch.root());
  e2e::RunOptions options;
  options.program = as.program;
  options.user = as.user;
  options.args = {"locked.m"};
  Outcome o = e2e::run_program(scratch, dir, options);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "loadflow-import: cannot read case file locked.m: Permission denied\n");
  options.args = {"case.m", "-o", "ro/net.dat"};
  o = e2e::run_program(scratch, dir, options);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "loadflow-import: cannot write ro/net.dat: Permission denied\n");
  EXPECT_TRUE(e2e::fs::is_empty(dir / "ro"));
}

TEST(ImportRun, ClosedStandardOutputFailsWithStatusTwo) {
  ScratchDir scratch;
  write_file(scratch.run() / "case.m", CaseText{}.text());
  e2e::RunOptions options;
  options.program = kImportProgram;
  options.args = {"case.m"};
  options.close_console = true;
  const Outcome o = e2e::run_program(scratch, scratch.run(), options);
  // Writing to a pipe nobody reads raises SIGPIPE, which by default ends the process without a
  // message. A signal of 0 together with the "Broken pipe" text shows that the importer got the
  // failure as a write error and reported it.
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "loadflow-import: cannot write standard output: Broken pipe\n");
}

TEST(ImportRun, BadCommandLinesAndUnreadableCasesFailWithStatusTwo) {
  ScratchDir scratch;
  write_file(scratch.run() / "case.m", CaseText{}.text());
  // Sparse: a case one byte over the bound is refused by its size, unread.
  write_file(scratch.run() / "huge.m", "");
  // The size becomes 268,435,457 bytes, which is 256 MiB plus one, the smallest size that must be
  // refused.
  std::filesystem::resize_file(scratch.run() / "huge.m", (std::uintmax_t{256} << 20) + 1);
  struct Row {
    std::vector<std::string> args;
    std::string first_line;
  };
  // 1e-50 is a valid double but rounds to zero in single precision, and 1e39 is above the
  // single-precision maximum of about 3.4e38, so both are refused like 0. /dev/zero never ends and
  // reports no useful size, so the 256 MiB bound has to hold while reading as well, or this row
  // would not finish.
  const std::vector<Row> rows = {
      {{}, "loadflow-import: bad command line: no case file given"},
      {{"case.m", "other.m"}, "loadflow-import: bad command line: a second case file 'other.m'"},
      {{"case.m", "--fast"}, "loadflow-import: bad command line: unknown option '--fast'"},
      {{"case.m", "-o"}, "loadflow-import: bad command line: -o needs a value"},
      {{"case.m", "-o", "a", "-o", "b"}, "loadflow-import: bad command line: -o given twice"},
      {{"case.m", "--tol", "0"},
       "loadflow-import: bad command line: --tol needs a positive number within single precision, "
       "not '0'"},
      {{"case.m", "--tol", "1e-6x"},
       "loadflow-import: bad command line: --tol needs a positive number within single precision, "
       "not '1e-6x'"},
      {{"case.m", "--tol", "1e-50"},
       "loadflow-import: bad command line: --tol needs a positive number within single precision, "
       "not '1e-50'"},
      {{"case.m", "--tol", "1e39"},
       "loadflow-import: bad command line: --tol needs a positive number within single precision, "
       "not '1e39'"},
      {{"none.m"}, "loadflow-import: cannot read case file none.m: No such file or directory"},
      {{"."}, "loadflow-import: cannot read case file .: Is a directory"},
      {{"huge.m"}, "loadflow-import: huge.m: the case file is larger than 256 MiB"},
      {{"/dev/zero"}, "loadflow-import: /dev/zero: the case file is larger than 256 MiB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first_line);
    const Outcome o = run_import(scratch, scratch.run(), row.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    // Only the first line is compared, so the importer is free to print more after it, such as a
    // usage hint.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), row.first_line);
  }
  const Outcome help = run_import(scratch, scratch.run(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n') + 1),
            "usage: loadflow-import CASE.m [-o FILE] [--tol X] [--flat]\n");
  // Each part starts with a line feed, so the text must stand at the start of a line of the help.
  // The numbers 0, 2 and 4 are the exit statuses that the tests in this file expect.
  for (const char* part : {"\n  -o FILE ", "\n  --tol X ", "\n  --flat ", "\n  --version ",
                           "\n  0 ", "\n  2 ", "\n  4 ", "\nexample:\n  loadflow-import "}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.err, "");
  const Outcome version = run_import(scratch, scratch.run(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "loadflow-import " LOADFLOW_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace lf::importer::test
