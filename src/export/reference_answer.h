#pragma once
// Newton's answer of the report's network beside the program's: the method's iterations, every
// bus's voltage and generation, and the largest differences of the program's printed answer
// from it. The sentence that says it:
//   Newton's method in double precision (the network from ddidaMOX.dat) meets the powers to
//   4.2e-15 pu in 3 iterations; the answer differs from it by at most 0.00001 pu in magnitude
//   (bus 3) and 0.001 degrees in angle (bus 2)

#include <optional>
#include <string>
#include <vector>

#include "export/report.h"
#include "reference/network.h"
#include "reference/newton.h"

namespace lf::exporter {

/// Where the network came from: the data file (its name as shown) or the report's echo, and,
/// for the echo, why not a data file (empty when none was there to try).
struct NetworkSource {
  std::optional<std::string> data_file;
  std::string why_echo;
};

struct NewtonBus {
  double vm = 0, va_deg = 0;      ///< pu, degrees
  double pg_mw = 0, qg_mvar = 0;  ///< the generation the answer implies: injection plus load
};

/// The largest modulus of a difference and its bus (by the report's number).
struct LargestDifference {
  double value = 0;
  int bus = 0;
};

struct ReferenceAnswer {
  NetworkSource source;
  /// Why Newton's method could not be set up (no network from the echo); empty when it ran.
  std::string unsolved;
  reference::NewtonAnswer newton;
  std::vector<NewtonBus> buses;  ///< when converged, one per bus
  /// The printed answer less Newton's, when converged and a bus prints its voltage.
  std::optional<LargestDifference> vm_pu, va_deg;
};

/// Solves `network` and compares with the report; `base_mva` turns its powers back into MVA.
ReferenceAnswer reference_answer(const Report& report, const reference::Network& network,
                                 double base_mva, NetworkSource source);

/// No answer: the network could not be had (`why`).
ReferenceAnswer unsolved_reference(NetworkSource source, std::string why);

/// The sentence on standard error.
std::string reference_sentence(const ReferenceAnswer& answer);

/// The method's name, as the JSON gives it.
inline constexpr const char* kReferenceMethod = "Newton-Raphson, double precision";

}  // namespace lf::exporter
