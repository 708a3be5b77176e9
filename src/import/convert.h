#pragma once
// The mapping of a read case onto the load-flow network model: buses renumbered 1..n in the
// case's row order, types 3 -> 0 (slack), 2 -> 2 (regulated), 1 -> 1 (load), generators of a
// bus summed, in-service branches as lines with zl = (r, x) and ysh = (0, b/2) (the program
// puts ysh in full at each end). Whatever the model cannot express is refused row by row.
//
// Nomenclature of the data file (all values as decimal text):
//   pl, ql   end buses of a line          zl   series impedance (r, x), per unit
//   ysh      shunt admittance, per unit   sg   generation (Pg, Qg), MW and Mvar
//   sc       load (Pd, Qd), MW and Mvar   vo   initial voltage, rectangular, per unit
//   itip     bus type: 0 slack, 1 load, 2 regulated

#include <string>
#include <string_view>
#include <vector>

#include "import/case_reader.h"
#include "import/shortest_text.h"

namespace lf::importer {

struct Options {
  std::string tol = "1e-06";  ///< tolerance text, written as it is
  bool flat = false;          ///< flat start: (1, 0) at load buses, (Vg, 0) at generator buses
};

// The values' texts are views: of the case file's text (a number written there is passed on as
// it lies), of the CaseData's computed texts, or of the network's own.
struct DataLine {
  int pl = 0, ql = 0;
  std::string_view r, x, b_half;
};

struct DataBus {
  std::string_view pg, qg, pd, qd, vre, vim;
  int itip = 1;
  long long case_bus = 0;  ///< the bus number in the case
  /// Its in-service generators and the sums of their reactive limits, Mvar (an infinite sum
  /// where one of them has no limit; 0 and 0 at a bus without one). Not enforced by the
  /// program: known so that a solution beyond them can be named.
  std::size_t generators = 0;
  double qmin = 0, qmax = 0;
};

struct DataNetwork {
  TextStore texts;  ///< the texts computed by the mapping, and the tolerance
  std::string_view tol, pbase;
  int icom = 0;
  std::vector<DataLine> lines;
  std::vector<DataBus> buses;
};

struct Conversion {
  DataNetwork network;
  std::vector<std::string>
      notes;  ///< what was evaluated, dropped, skipped, summed or reinterpreted
  std::vector<std::string> refusals;  ///< empty when the case fits the model
  /// Per refusal, a short name of its kind ("bus shunt"), to count the refusals not listed.
  std::vector<std::string> refusal_kinds;
};

/// Maps the case; refusals name the case row (matrix, row number, line of the file). When the
/// case is beyond the program's capacity, that refusal comes first. The network's texts are
/// views of `data` and of the case file's text: both must outlive it.
Conversion convert(const CaseData& data, const Options& options);

/// Below this magnitude (per unit) of a series impedance, the program's single precision
/// cannot resolve the voltage across the line: its flows are inaccurate.
inline constexpr double kTinyImpedance = 1e-6;

}  // namespace lf::importer
