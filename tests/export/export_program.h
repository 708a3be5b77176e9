#pragma once
// Starting loadflow-export (and loadflow-import and loadflow before it) in scratch directories,
// and the files the exporter's tests read.

#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "export/diagram_input.h"

namespace lf::exporter::test {

inline const e2e::fs::path kExportProgram = LOADFLOW_EXPORT_PROGRAM;
inline const e2e::fs::path kImportProgram = LOADFLOW_IMPORT_PROGRAM;
inline const e2e::fs::path kImportCases = LOADFLOW_IMPORT_CASES;
/// tests/export: cases/ holds the 15-bus feeder and the nine-bus case, expected/ the exports.
inline const e2e::fs::path kExportDir = LOADFLOW_EXPORT_DIR;

/// Runs loadflow-export in `dir` with the given arguments and `input` on standard input.
inline e2e::Outcome run_export(const e2e::ScratchDir& scratch, const e2e::fs::path& dir,
                               std::vector<std::string> args, std::string input = "") {
  e2e::RunOptions options;
  options.program = kExportProgram;
  options.args = std::move(args);
  options.input = std::move(input);
  return e2e::run_program(scratch, dir, options);
}

/// Whether the exporter finds a Graphviz to draw with. Natively it always does: it is built
/// only where Graphviz is. A cross build's exporter loads the target's Graphviz, which the
/// build machine seldom holds: one picture of the three-bus report tells.
inline bool exporter_draws() {
  static const bool draws = [] {
    if (!e2e::under_emulator(kExportProgram))
      return true;
    e2e::ScratchDir scratch;
    e2e::fs::copy_file(e2e::kCasesDir / "three-bus" / "expected.res",
                       scratch.run() / "dbarnode.res");
    return run_export(scratch, scratch.run(), {"--format", "svg"}).err.find("needs Graphviz") ==
           std::string::npos;
  }();
  return draws;
}

/// The one rule for a test, or the rest of one, that needs Graphviz: left out where the
/// exporter has none (a cross build), run everywhere else.
#define LF_SKIP_WITHOUT_GRAPHVIZ()                                                    \
  if (!::lf::exporter::test::exporter_draws())                                        \
  GTEST_SKIP() << "the target's Graphviz is not installed: the picture is left to a " \
                  "native run"

/// Whether the exporter finds its XML parser for a --diagram: a cross build's loads the target's
/// expat, which the build machine seldom holds either.
inline bool exporter_reads_diagrams() {
  static const bool reads = [] {
    if (!e2e::under_emulator(kExportProgram))
      return true;
    const Result<std::string_view, Failure> root = diagram_root("<svg/>");
    return root.ok() || root.fault().status != kExportCannotHere;
  }();
  return reads;
}

/// The same rule for a test that reads a diagram.
#define LF_SKIP_WITHOUT_EXPAT()                                                    \
  if (!::lf::exporter::test::exporter_reads_diagrams())                            \
  GTEST_SKIP() << "the target's expat is not installed: the diagram is left to a " \
                  "native run"

/// Imports `case_file` (with the importer's `options`) into `dir`/ddidaMOX.dat and solves it
/// there with four "go" answers: `dir`/dbarnode.res is then its report.
inline void import_and_solve(const e2e::ScratchDir& scratch, const e2e::fs::path& dir,
                             const e2e::fs::path& case_file,
                             const std::vector<std::string>& options = {}) {
  e2e::RunOptions import;
  import.program = kImportProgram;
  import.args = {case_file.string(), "-o", "ddidaMOX.dat"};
  import.args.insert(import.args.end(), options.begin(), options.end());
  const e2e::Outcome imported = e2e::run_program(scratch, dir, import);
  if (imported.status != 0)
    throw std::runtime_error("import of " + case_file.string() + " failed: " + imported.err);
  e2e::RunOptions run;
  run.input = "go\ngo\ngo\ngo\n";
  const e2e::Outcome solved = e2e::run_program(scratch, dir, run);
  if (solved.status != 0)
    throw std::runtime_error("run of " + case_file.string() + " failed: " + solved.err);
}

}  // namespace lf::exporter::test
