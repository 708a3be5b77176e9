#pragma once
// The exit statuses of loadflow-export, the importer's where they fit so that a script reads
// both tools' statuses alike, and the failure that carries one across the exporter's seams.

#include "tools/result.h"

namespace lf::exporter {

/// Exit statuses of loadflow-export, those of the importer where they fit.
enum ExportStatus : int {
  kExportOk = 0,  ///< the output was written
  /// bad command line, unreadable or refused report, malformed case file, unwritable output
  kExportBadInput = 2,
  kExportCaseMismatch = 4,  ///< the case does not give the network of the report
  /// what the tool cannot do on this system: the picture without Graphviz installed
  kExportCannotHere = 4,
};

/// Why a stage across a seam (the case match, the Graphviz loader, the picture) gave no value:
/// the fault, and the status the run ends with. Such a stage gives Result<T, Failure>.
struct Failure : Fault {
  int status = kExportBadInput;
};

}  // namespace lf::exporter
