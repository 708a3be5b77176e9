#pragma once
// A network as Newton's method takes it: per-unit values in double precision, buses and lines
// numbered from 1 as in the data file.
//
// Nomenclature
//   s      net specified power of a bus, generation minus load                        [pu]
//   v0     initial voltage: the slack bus's voltage, a regulated bus's magnitude       [pu]
//   z, y   series impedance and shunt admittance of a line (y in full at each end)     [pu]

#include <complex>
#include <vector>

namespace lf::reference {

/// The three kinds of bus, as the program's type codes give them (0, 2, any other).
enum class BusKind { kSlack, kRegulated, kLoad };

struct Bus {
  BusKind kind = BusKind::kLoad;
  std::complex<double> s;   ///< generation minus load; at a regulated bus only its real part holds
  std::complex<double> v0;  ///< initial voltage
};

struct Line {
  int from = 0, to = 0;  ///< end buses, 1..n, different
  std::complex<double> z, y;
};

struct Network {
  std::vector<Bus> buses;  ///< bus i at index i - 1; exactly one slack bus
  std::vector<Line> lines;
};

}  // namespace lf::reference
