#pragma once
// The bus admittance matrix.
//
// Nomenclature
//   nm          number of buses (the run's n)
//   ybus(i, j)  bus admittance matrix, lines as pi sections                    [pu]
//   yr, yi      exact copies of the real and imaginary parts of ybus, for printing

#include "network/numeric.h"
#include "report/template.h"

namespace lf {

// The matrix's templates, printed by print_ybus and read back by loadflow-export.
/// Heading; no values.
inline constexpr const TemplateLayout& kMatrixHeading =
    report_template<"(/,T2,'LA MATRIZ DE ADMITANCIAS ES:',/)">;

/// One row of yr or yi; values: the row's nm entries.
inline constexpr const TemplateLayout& kMatrixRow = report_template<"(1X,8(F9.4,1X))">;

/// Clears rows and columns 1..nm of ybus and builds it from lines 1..inte. Each line adds
/// 1/zl + ysh to the diagonal of each end bus, in line order; the off-diagonal pair between two
/// buses is the sum, in line order, of (-1, -0)/zl over the lines joining them (parallel lines
/// add up). A line from a bus to itself has no off-diagonal entry.
void build_ybus(integer nm);

/// Copies the parts of ybus into yr and yi, rows and columns 1..nm.
void split_ybus(integer nm);

/// Prints the heading and, per row, the yr row, the yi row and an empty line on the console,
/// then the same three on the results file.
void print_ybus(integer nm);

/// Builds, splits and prints the matrix: ynodo without its pause.
void build_and_print_ybus(integer nm);

/// Builds, splits and prints the matrix, then halts at pause point 2.
void ynodo(integer& nm);

}  // namespace lf
