// loadflow-import's -o end to end: the writer itself is tested in tests/files/; here, that the
// tool hands it the case file and reports what it says.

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

}  // namespace
}  // namespace lf::importer::test
