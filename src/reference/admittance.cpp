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
    const std::complex<double> series = 1.0 / l.z;
    at(l.from, l.from) += series + l.y;
    at(l.to, l.to) += series + l.y;
    at(l.from, l.to) -= series;
    at(l.to, l.from) -= series;
  }
  return y;
}

}  // namespace lf::reference
