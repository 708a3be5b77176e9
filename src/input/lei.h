#pragma once

#include "network/numeric.h"

namespace lf {

/// The data file's name, in the working directory.
inline constexpr const char* kDataFileName = "ddidaMOX.dat";

/// Reads "ddidaMOX.dat" into n, tol, icom and the storage areas, prints the line table after
/// the line records and the bus table after the bus records (converting powers to per unit),
/// and halts at pause point 1. A file that cannot be opened or read ends the run with the
/// failure report.
void lei(integer& n, real& tol, integer& icom);

}  // namespace lf
