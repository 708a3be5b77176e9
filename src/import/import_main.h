#pragma once
// The importer as one call, beside the program: main() only hands it the command line.

namespace lf::importer {

/// The whole importer: command line, case file, mapping, data file, summary. Returns the exit
/// status (import/import_status.h).
///
///   loadflow-import CASE.m [-o FILE] [--tol X] [--flat]
int import_main(int argc, char** argv);

}  // namespace lf::importer
