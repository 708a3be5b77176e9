#pragma once
// Starting loadflow-import (and loadflow after it) in scratch directories.

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/run_program.h"

namespace lf::importer::test {

inline const e2e::fs::path kImportProgram = LOADFLOW_IMPORT_PROGRAM;
inline const e2e::fs::path kImportCases = LOADFLOW_IMPORT_CASES;
/// The examples the package installs (examples/ of the source tree).
inline const e2e::fs::path kExamples = LOADFLOW_SOURCE_DIR "/examples";

/// Runs loadflow-import in `dir` with the given arguments.
inline e2e::Outcome run_import(const e2e::ScratchDir& scratch, const e2e::fs::path& dir,
                               std::vector<std::string> args) {
  e2e::RunOptions options;
  options.program = kImportProgram;
  options.args = std::move(args);
  return e2e::run_program(scratch, dir, options);
}

/// The names in a directory, sorted, hidden ones included (a left-over temporary file shows).
inline std::vector<std::string> names_in(const e2e::fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : e2e::fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lf::importer::test
