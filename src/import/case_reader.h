#pragma once
// Reader of a MATPOWER case file (format version 2), the text form its users write:
//
//   function mpc = case3
//   mpc.version = '2';
//   mpc.baseMVA = 100;
//   mpc.bus = [ 1 3 0 0 0 0 1 1.06 0 ...   % continued on the next line
//               230 1 1.1 0.9;
//               2 2 20 10 0 0 1 1 0 230 1 1.1 0.9 ];
//
// Comments run from % to the end of the line (a line holding only %{ opens a block that one
// holding only %} closes), "..." continues a statement on the next line,
// matrix rows end with ; or a line end, numbers are separated by blanks, tabs or commas. Any
// other field of mpc (gencost, areas, bus_name, ...) is read for its syntax and dropped.
// Anything else (expressions, indexed assignments, other variables) makes the file malformed:
// the reader never guesses at a statement it does not understand.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf::importer {

/// A number of the case with its decimal text exactly as written (e.g. "1.0e+02", "-.5").
struct Number {
  double value = 0;
  std::string text;
};

struct Row {
  int line = 0;  ///< line of the file where the row begins
  std::vector<Number> cells;
};

/// A numeric matrix, rows of equal length.
struct Matrix {
  int line = 0;  ///< line of its assignment
  std::vector<Row> rows;
};

struct CaseData {
  Number base_mva;
  int base_mva_line = 0;
  Matrix bus, gen, branch;
};

// Columns read, 0-based (the case format's own order).
inline constexpr int kBusI = 0, kBusType = 1, kPd = 2, kQd = 3, kGs = 4, kBs = 5, kVm = 7, kVa = 8;
inline constexpr int kGenBus = 0, kPg = 1, kQg = 2, kVg = 5, kGenStatus = 7;
inline constexpr int kFBus = 0, kTBus = 1, kBrR = 2, kBrX = 3, kBrB = 4, kTap = 8, kShift = 9,
                     kBrStatus = 10;
/// The fewest columns of each matrix that hold every column read.
inline constexpr std::size_t kBusColumns = 9, kGenColumns = 8, kBranchColumns = 11;

struct ReadError {
  int line = 0;
  std::string message;
};

struct ReadResult {
  std::optional<CaseData> data;  ///< set when the file was read
  ReadError error;               ///< otherwise the first fault
};

/// Reads the whole text of a case file.
ReadResult read_case(std::string_view text);

}  // namespace lf::importer
