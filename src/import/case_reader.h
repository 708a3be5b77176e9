#pragma once
// Reader of a case file in the case format, version 2, the text form its users write:
//
//   function mpc = case3
//   [PQ, PV, REF, NONE, BUS_I, BUS_TYPE, PD, QD] = idx_bus;
//   mpc.version = '2';
//   mpc.baseMVA = 100;
//   mpc.bus = [ 1 3 0 0 0 0 1 1.06 0 ...   % continued on the next line
//               230 1 1.1 0.9;
//               2 2 20 10 0 0 1 1 0 230 1 1.1 0.9 ];
//   vb = 230; sb = mpc.baseMVA;
//   mpc.bus(:, [PD QD]) = mpc.bus(:, [PD QD]) / 1000;
//
// Comments run from % to the end of the line (a line holding only %{ opens a block that one
// holding only %} closes), "..." continues a statement on the next line, matrix rows end with
// ; or a line end, values are separated by blanks, tabs or commas. A UTF-8 byte-order mark is
// skipped; CR LF and CR alone end lines as LF does.
//
// The statements published cases use are evaluated as the case's own language would
// (import/expression.h): column-name declarations (idx_bus, idx_brch, idx_gen,
// define_constants), scalar variables, expressions in a scalar field or a matrix cell, and
// column updates mpc.M(:, COLS) = EXPR. Cell arrays, transposed or not, are read and dropped.
// Anything else (control flow, other calls, other indexing, other variables' fields) makes the
// file malformed: the reader never guesses at a statement it does not understand.

#include <string>
#include <string_view>

#include "import/case_data.h"
#include "tools/result.h"

namespace lf::importer {

/// Reads the whole text of a case file: what it keeps of it, or the first fault. The numbers'
/// texts are views of `text`, which must outlive what is read (a temporary is refused).
Result<CaseData> read_case(std::string_view text);
Result<CaseData> read_case(std::string&& text) = delete;

/// Makes every CR that no LF follows a line end (LF), as read_case() does in a copy of its own
/// otherwise: a case file read into a string of its caller's costs no second copy then.
void end_lone_crs(std::string& text);

/// The column names the case format gives each matrix ("Pd", "r"), or "column N".
std::string column_name(const std::string& matrix, int column);

}  // namespace lf::importer
