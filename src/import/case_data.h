#pragma once
// What the reader keeps of a case file: the base power and the bus, generator, branch and DC
// line matrices, every number with the decimal text it was written in, and the names of the
// fields it dropped. Rows beyond kKeptRows of a matrix and columns beyond those the case format
// names are counted, not kept, and so are the rows of a dropped field, so that a huge case is
// refused in memory bounded by what the program could ever hold.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace lf::importer {

/// The texts of computed values, which no case file holds. A view of a text kept stays valid
/// while the store lives, moved or not (a deque's elements never move); a store is never
/// copied, so that no view outlives its text unseen.
class TextStore {
 public:
  TextStore() = default;
  TextStore(TextStore&&) = default;
  TextStore& operator=(TextStore&&) = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  std::string_view keep(std::string text) { return texts_.emplace_back(std::move(text)); }

 private:
  std::deque<std::string> texts_;
};

/// A number of the case with its decimal text exactly as written (e.g. "1.0e+02", "-.5"), a
/// view of the case file's text where it lies (a number of 100 MB is not copied), or, for a
/// value the reader computed, the shortest text that reads back to it, in CaseData::texts
/// (while the case is read, a computed value's text is null: it is written at the end).
struct Number {
  double value = 0;
  std::string_view text;
};

struct Row {
  int line = 0;  ///< line of the file where the row begins
  std::vector<Number> cells;
};

/// Rows kept of each matrix: far more than the program's 15 buses and 15 lines, enough for
/// the refusals of a case that is too big, few enough to bound the memory of a huge one.
inline constexpr std::size_t kKeptRows = 1024;

/// A numeric matrix, rows of equal length.
struct Matrix {
  int line = 0;  ///< line of its assignment
  std::vector<Row> rows;
  std::size_t dropped_rows = 0;  ///< rows read after the first kKeptRows, counted only
  std::size_t columns = 0;       ///< values in each row; each row keeps only its first ones

  std::size_t row_count() const { return rows.size() + dropped_rows; }
  /// The columns each kept row holds.
  std::size_t kept_columns() const { return rows.empty() ? 0 : rows.front().cells.size(); }
};

/// Items a list of the summary names; the rest are counted.
inline constexpr std::size_t kListedItems = 20;

/// What the statements of the case computed, for the summary.
struct Evaluated {
  std::size_t statements = 0;  ///< declarations, variables, column updates
  /// One per column update ("r, x divided by 16"), the first kListedItems.
  std::vector<std::string> descriptions;
  std::size_t more_descriptions = 0;  ///< column updates beyond those
  std::size_t computed_cells = 0;     ///< matrix cells written as an expression
};

/// A field of three-phase elements (mpc.bus3p, mpc.load3p, ...) that holds rows: kept only to
/// be refused, since the program's network is single-phase.
struct ThreePhaseField {
  std::string name;      ///< the field, "bus3p"
  int line = 0;          ///< line of its assignment
  std::size_t rows = 0;  ///< all of them, kept or not
};

/// The fields of three-phase elements: with rows, refused; empty, dropped as holding none.
inline constexpr const char* kThreePhaseFields[] = {"bus3p",  "line3p", "xfmr3p", "shunt3p",
                                                    "load3p", "gen3p",  "buslink"};

/// What the reader keeps of a case. Its numbers' texts are views of the case file's text and of
/// `texts`: that text must outlive it.
struct CaseData {
  TextStore texts;  ///< the texts of computed values
  Number base_mva;
  int base_mva_line = 0;
  Matrix bus, gen, branch;
  Matrix dcline;  ///< empty when the case has no DC lines
  /// Fields holding no element of the network, and fields the importer does not know: each
  /// the first kListedItems in the order they appear, then a count of the other names.
  std::vector<std::string> dropped, unknown;
  std::size_t more_dropped = 0, more_unknown = 0;
  Evaluated evaluated;
  /// Fields of three-phase elements that hold rows, in the order assigned.
  std::vector<ThreePhaseField> three_phase;
};

// Columns read, 0-based (the case format's own order).
inline constexpr int kBusI = 0, kBusType = 1, kPd = 2, kQd = 3, kGs = 4, kBs = 5, kVm = 7, kVa = 8;
inline constexpr int kGenBus = 0, kPg = 1, kQg = 2, kQmax = 3, kQmin = 4, kVg = 5, kGenStatus = 7;
inline constexpr int kFBus = 0, kTBus = 1, kBrR = 2, kBrX = 3, kBrB = 4, kTap = 8, kShift = 9,
                     kBrStatus = 10;
inline constexpr int kDcFBus = 0, kDcTBus = 1, kDcStatus = 2;
/// The fewest columns of each matrix that hold every column read.
inline constexpr std::size_t kBusColumns = 9, kGenColumns = 8, kBranchColumns = 11,
                             kDclineColumns = 3;
/// The columns the case format names in each matrix (its results included): those are kept,
/// any beyond them only counted.
inline constexpr std::size_t kBusFormatColumns = 17, kGenFormatColumns = 25,
                             kBranchFormatColumns = 21, kDclineFormatColumns = 17;

}  // namespace lf::importer
