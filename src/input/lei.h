#pragma once

#include <optional>
#include <source_location>
#include <string>

#include "input/byte_source.h"
#include "network/numeric.h"

namespace lf {

/// The data file's name, in the working directory.
inline constexpr const char* kDataFileName = "ddidaMOX.dat";

/// Where a read of the network stopped: the reason text and the read statement that supplied
/// the failing value (the failure report names it).
struct NetworkReadFailure {
  std::string reason;
  std::source_location where;
  bool in_bus_records = false;  ///< the header and every line record were read and sound
};

/// Reads the whole network from `source` into n, tol, icom and the storage areas: the header,
/// one record per line, one per bus, each followed by its checks. Returns the first failure of
/// a read (the source's own failure first) or of a check, or nothing for a sound network.
/// Checks, in order, the first failing one winning:
///   header  1 <= n <= 15, 0 <= inte <= 15, pbase positive and finite, 1 <= icom <= n
///   line    both ends within 1..n, two different ends, zl not (0, 0)
///   bus     icom of type 0 and no other bus of type 0, vo not (0, 0), a path of lines to icom
/// Powers stay in MVA; per_unit (echo.h) converts them.
[[nodiscard]] std::optional<NetworkReadFailure> read_network(ByteSource& source, integer& n,
                                                             real& tol, integer& icom);

/// Reads "ddidaMOX.dat" into n, tol, icom and the storage areas, prints the line table after
/// the line records and the bus table after the bus records (converting powers to per unit),
/// and halts at pause point 1. A file that cannot be opened or read, or data that describe no
/// sound network, end the run with the failure report.
void lei(integer& n, real& tol, integer& icom);

}  // namespace lf
