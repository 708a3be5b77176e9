#pragma once
// The exporter as one call, beside the program: main() only hands it the command line.

namespace lf::exporter {

/// The whole exporter: command line, report, case, output. Returns the exit status
/// (export/export_status.h).
///
///   loadflow-export [REPORT] [--case CASE.m] [--reference] [--data FILE]
///                   --format json|buses.csv|lines.csv|svg|dot [--diagram FILE.svg] [-o FILE]
int export_main(int argc, char** argv);

}  // namespace lf::exporter
