#pragma once

namespace lf::importer {

/// Exit statuses of loadflow-import.
enum ImportStatus : int {
  kImportOk = 0,  ///< the data file was written
  kImportBadInput =
      2,  ///< bad command line, unreadable or malformed case file, or unwritable output
  kImportRefused = 4,  ///< the case holds something the load-flow model cannot express
};

}  // namespace lf::importer
