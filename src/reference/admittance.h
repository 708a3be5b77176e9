#pragma once
// The bus admittance matrix of a reference network, built in double precision by the rules the
// program builds its own by: every line adds 1/z + y to the diagonal entry of each of its ends,
// in line order, and sets the two off-diagonal entries between its ends to -1/z. Two lines
// between the same buses thus both enter the diagonal, while the off-diagonal entries hold the
// later line's term alone: Newton's method solves the very equations that the sweeps solve.

#include <complex>
#include <vector>

#include "reference/network.h"

namespace lf::reference {

/// The n x n matrix, row by row: entry (i, j) of buses i and j (from 1) at (i - 1) * n + j - 1.
std::vector<std::complex<double>> admittance(const Network& network);

}  // namespace lf::reference
