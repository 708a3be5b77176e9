#include "reference/admittance.h"

#include <cstddef>

namespace lf::reference {

std::vector<std::complex<double>> admittance(const Network& network) {
  const std::size_t n = network.buses.size();
  std::vector<std::complex<double>> y(n * n);
  const auto at = [&](int i, int j) -> std::complex<double>& {
    return y[static_cast<std::size_t>(i - 1) * n + static_cast<std::size_t>(j - 1)];
  };
  for (const Line& l : network.lines) {
    // 1/z in real arithmetic: the C++ libraries divide complex numbers each their own way.
    const double d = l.z.real() * l.z.real() + l.z.imag() * l.z.imag();
    const std::complex<double> series(l.z.real() / d, -l.z.imag() / d);
    at(l.from, l.from) += series + l.y;
    at(l.to, l.to) += series + l.y;
    at(l.from, l.to) -= series;
    at(l.to, l.from) -= series;
  }
  return y;
}

}  // namespace lf::reference
