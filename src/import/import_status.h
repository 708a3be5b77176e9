#pragma once
// The exit statuses of loadflow-import. A refusal has a status of its own (4), apart from the
// statuses loadflow gives (0 to 3), so that a script can tell "this network cannot be solved
// here" from a file or command-line fault.

namespace lf::importer {

/// Exit statuses of loadflow-import.
enum ImportStatus : int {
  kImportOk = 0,  ///< the data file was written
  kImportBadInput =
      2,  ///< bad command line, unreadable or malformed case file, or unwritable output
  kImportRefused = 4,  ///< the case holds something the load-flow model cannot express
};

}  // namespace lf::importer
