#pragma once
// The one reader of the network data file with its checks, and lei, the stage of the run that
// reads the network and echoes it.

#include <optional>
#include <source_location>
#include <string>

#include "input/byte_source.h"
#include "input/list_reader.h"
#include "network/numeric.h"

namespace lf {

/// The data file's name, in the working directory.
inline constexpr const char* kDataFileName = "ddidaMOX.dat";

/// Where a read of the network stopped: the reason text and the read statement that supplied
/// the failing value (the failure report names it).
struct NetworkReadFailure {
  std::string reason;
  std::source_location where;
};

/// The network read from `source` into n, tol, icom and the storage areas in two parts, each
/// record followed by its checks: the header and one record per line, then one record per bus.
/// The report prints the line table between the two, so that a data file arriving slowly (a
/// FIFO, a terminal) shows it before the bus records are sent. Each part returns the first
/// failure of a read (the source's own failure first) or of a check, or nothing.
/// Checks, in order, the first failing one winning:
///   header  1 <= n <= 15, 0 <= inte <= 15, pbase positive and finite, 1 <= icom <= n
///   line    both ends within 1..n, two different ends, zl not (0, 0)
///   bus     icom of type 0 and no other bus of type 0, vo not (0, 0), a path of lines to icom
/// Powers stay in MVA; per_unit (echo.h) converts them.
class NetworkReader {
 public:
  explicit NetworkReader(ByteSource& source) : source_(source), reader_(source) {}

  /// The header and the line records.
  [[nodiscard]] std::optional<NetworkReadFailure> read_header_and_lines(integer& n, real& tol,
                                                                        integer& icom);

  /// The bus records, after read_header_and_lines has read a sound header and line records.
  [[nodiscard]] std::optional<NetworkReadFailure> read_buses(integer n, integer icom);

 private:
  ByteSource& source_;
  ListReader reader_;
};

/// Both parts of the read in a row, with nothing printed between them.
[[nodiscard]] std::optional<NetworkReadFailure> read_network(ByteSource& source, integer& n,
                                                             real& tol, integer& icom);

/// lei without the data file and the pause: reads the header and the line records, prints the
/// line table, reads the bus records and prints the bus table (converting powers to per unit).
/// Returns the first failure of a read or a check; what was printed before it stays printed.
[[nodiscard]] std::optional<NetworkReadFailure> read_and_echo_network(ByteSource& source,
                                                                      integer& n, real& tol,
                                                                      integer& icom);

/// Opens "ddidaMOX.dat", reads and echoes the network from it (read_and_echo_network) and
/// halts at pause point 1. A file that cannot be opened or read, or data that describe no
/// sound network, end the run with the failure report.
void lei(integer& n, real& tol, integer& icom);

}  // namespace lf
