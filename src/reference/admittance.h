#pragma once
// The bus admittance matrix of a reference network, built in double precision as the program
// builds its own: every line adds 1/z + y to the diagonal entry of each of its ends and -1/z to
// the two entries between them, so that lines between the same buses add up. Newton's method
// solves the very equations that the sweeps solve.

#include <complex>
#include <vector>

#include "reference/network.h"

namespace lf::reference {

/// The n x n matrix, row by row: entry (i, j) of buses i and j (from 1) at (i - 1) * n + j - 1.
std::vector<std::complex<double>> admittance(const Network& network);

}  // namespace lf::reference
