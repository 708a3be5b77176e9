#pragma once
// Starting loadflow-export (and loadflow-import and loadflow before it) in scratch directories,
// and the files the exporter's tests read.

#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/run_program.h"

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
