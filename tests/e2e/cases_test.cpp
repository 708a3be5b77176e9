// Golden whole runs: one folder per case under tests/cases/ (format in its README.md). Each
// case's files are read when it runs, so editing them needs no rebuild; adding a folder needs
// a build, which picks it up.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "e2e/run_program.h"

namespace lf::e2e {
namespace {

// The folders of tests/cases/, listed when the build was configured.
std::vector<std::string> case_names() {
  return {
#include "case_names.inc"
  };
}

// gtest names allow letters, digits and underscores only.
std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  }
  return name;
}

class CaseTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseTest, MatchesByteForByte) {
  const fs::path folder = kCasesDir / GetParam();
  for (const char* required : {"expected.stdout", "expected.stderr", "expected.status", "NOTE"}) {
    ASSERT_TRUE(fs::is_regular_file(folder / required)) << folder / required << " is missing";
  }
  ScratchDir scratch;
  if (fs::exists(folder / "ddidaMOX.dat")) {
    fs::copy_file(folder / "ddidaMOX.dat", scratch.run() / "ddidaMOX.dat");
  }
  RunOptions options;
  if (fs::exists(folder / "stdin"))
    options.input = read_file(folder / "stdin");

  const Outcome o = run_program(scratch, scratch.run(), options);

  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.status, std::stoi(read_file(folder / "expected.status")));
  EXPECT_EQ(mask_locus_lines(o.out), mask_locus_lines(read_file(folder / "expected.stdout")));
  EXPECT_EQ(mask_locus_lines(o.err), mask_locus_lines(read_file(folder / "expected.stderr")));
  if (fs::exists(folder / "expected.res")) {
    const fs::path res = scratch.run() / "dbarnode.res";
    ASSERT_TRUE(fs::is_regular_file(res)) << "no results file";
    EXPECT_EQ(read_file(res), read_file(folder / "expected.res"));
  }
}

// No GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST: an empty list of folders fails the run.
INSTANTIATE_TEST_SUITE_P(Cases, CaseTest, ::testing::ValuesIn(case_names()), test_name);

}  // namespace
}  // namespace lf::e2e
