#include "reference/newton.h"

#include <cmath>
#include <cstddef>

#include "reference/admittance.h"

// Eigen's scalar kernels only, whatever the machine: its vector kernels sum in an order of their
// own (and some fuse a multiply with an add), which would give each build other last bits.
#define EIGEN_DONT_VECTORIZE 1
#define EIGEN_UNALIGNED_VECTORIZE 0
#define EIGEN_DONT_PARALLELIZE 1
#include <Eigen/LU>

#if !defined(LOADFLOW_FP_CONTRACT_OFF)
#error "loadflow must be built with -ffp-contract=off (the build sets LOADFLOW_FP_CONTRACT_OFF)"
#endif

namespace lf::reference {

namespace {

using Complex = std::complex<double>;

// The admittance matrix in its real and imaginary parts, row by row.
struct Admittance {
  std::size_t n = 0;
  std::vector<double> g, b;
};

Admittance real_parts(const Network& network) {
  Admittance y;
  y.n = network.buses.size();
  for (const Complex& entry : admittance(network)) {
    y.g.push_back(entry.real());
    y.b.push_back(entry.imag());
  }
  return y;
}

// Voltages in rectangular coordinates, V = e + jf, and the currents I = Y V = a + jb.
struct Rectangular {
  std::vector<double> e, f;
};

Rectangular currents(const Admittance& y, const Rectangular& v) {
  Rectangular i{std::vector<double>(y.n), std::vector<double>(y.n)};
  for (std::size_t r = 0; r < y.n; ++r) {
    double a = 0, b = 0;
    for (std::size_t k = 0; k < y.n; ++k) {
      const double g = y.g[r * y.n + k], s = y.b[r * y.n + k];
      a += g * v.e[k] - s * v.f[k];
      b += g * v.f[k] + s * v.e[k];
    }
    i.e[r] = a;
    i.f[r] = b;
  }
  return i;
}

// S = V conj(I): P = e a + f b, Q = f a - e b.
Rectangular powers(const Rectangular& v, const Rectangular& i) {
  Rectangular s{std::vector<double>(v.e.size()), std::vector<double>(v.e.size())};
  for (std::size_t r = 0; r < v.e.size(); ++r) {
    s.e[r] = v.e[r] * i.e[r] + v.f[r] * i.f[r];
    s.f[r] = v.f[r] * i.e[r] - v.e[r] * i.f[r];
  }
  return s;
}

// Every bus but the slack bus has two unknowns, e and f (columns 2m and 2m + 1 for the m-th such
// bus), and two equations in the same rows: its active power, then its reactive power at a load
// bus or its squared magnitude e^2 + f^2 = |V0|^2 at a regulated bus.
std::vector<std::size_t> unknown_buses(const Network& network) {
  std::vector<std::size_t> buses;
  for (std::size_t i = 0; i < network.buses.size(); ++i) {
    if (network.buses[i].kind != BusKind::kSlack)
      buses.push_back(i);
  }
  return buses;
}

double squared_magnitude(const Complex& v) {
  return v.real() * v.real() + v.imag() * v.imag();
}

// The mismatches, row by row; `largest` the largest of the powers' alone.
Eigen::VectorXd mismatch(const Network& network, const std::vector<std::size_t>& buses,
                         const Rectangular& v, const Rectangular& s, double& largest) {
  Eigen::VectorXd f(static_cast<Eigen::Index>(2 * buses.size()));
  largest = 0;
  const auto keep = [&](double d) {
    if (!(std::fabs(d) <= largest))
      largest = std::fabs(d);
  };
  for (std::size_t m = 0; m < buses.size(); ++m) {
    const std::size_t i = buses[m];
    const Bus& bus = network.buses[i];
    const auto row = static_cast<Eigen::Index>(2 * m);
    f(row) = bus.s.real() - s.e[i];
    keep(f(row));
    if (bus.kind == BusKind::kLoad) {
      f(row + 1) = bus.s.imag() - s.f[i];
      keep(f(row + 1));
    } else {
      f(row + 1) = squared_magnitude(bus.v0) - (v.e[i] * v.e[i] + v.f[i] * v.f[i]);
    }
  }
  return f;
}

// The Jacobian of the equations with respect to e and f. For k other than i,
//   dP_i/de_k = e_i G_ik + f_i B_ik     dP_i/df_k = f_i G_ik - e_i B_ik
//   dQ_i/de_k = f_i G_ik - e_i B_ik     dQ_i/df_k = -(e_i G_ik + f_i B_ik)
// and at k = i the current's own terms besides: a_i and b_i to dP_i/de_i and dP_i/df_i, -b_i and
// a_i to dQ_i/de_i and dQ_i/df_i. The squared magnitude's row is 2 e_i, 2 f_i.
Eigen::MatrixXd jacobian(const Network& network, const Admittance& y,
                         const std::vector<std::size_t>& buses, const Rectangular& v,
                         const Rectangular& current) {
  const auto size = static_cast<Eigen::Index>(2 * buses.size());
  Eigen::MatrixXd j = Eigen::MatrixXd::Zero(size, size);
  for (std::size_t m = 0; m < buses.size(); ++m) {
    const std::size_t i = buses[m];
    const auto row = static_cast<Eigen::Index>(2 * m);
    const bool load = network.buses[i].kind == BusKind::kLoad;
    for (std::size_t c = 0; c < buses.size(); ++c) {
      const std::size_t k = buses[c];
      const auto col = static_cast<Eigen::Index>(2 * c);
      const double g = y.g[i * y.n + k], b = y.b[i * y.n + k];
      const double p = v.e[i] * g + v.f[i] * b, q = v.f[i] * g - v.e[i] * b;
      j(row, col) = p;
      j(row, col + 1) = q;
      if (load) {
        j(row + 1, col) = q;
        j(row + 1, col + 1) = -p;
      }
    }
    const auto col = row;
    j(row, col) += current.e[i];
    j(row, col + 1) += current.f[i];
    if (load) {
      j(row + 1, col) -= current.f[i];
      j(row + 1, col + 1) += current.e[i];
    } else {
      j(row + 1, col) = 2 * v.e[i];
      j(row + 1, col + 1) = 2 * v.f[i];
    }
  }
  return j;
}

std::vector<Complex> as_complex(const Rectangular& v) {
  std::vector<Complex> c;
  for (std::size_t i = 0; i < v.e.size(); ++i)
    c.emplace_back(v.e[i], v.f[i]);
  return c;
}

}  // namespace

std::vector<Complex> injections(const Network& network, const std::vector<Complex>& v) {
  Rectangular r;
  for (const Complex& c : v) {
    r.e.push_back(c.real());
    r.f.push_back(c.imag());
  }
  return as_complex(powers(r, currents(real_parts(network), r)));
}

NewtonAnswer solve_newton(const Network& network) {
  NewtonAnswer answer;
  const Admittance y = real_parts(network);
  const std::vector<std::size_t> buses = unknown_buses(network);
  Rectangular v;
  for (const Bus& bus : network.buses) {
    v.e.push_back(bus.v0.real());
    v.f.push_back(bus.v0.imag());
  }
  for (int iteration = 0;; ++iteration) {
    const Rectangular current = currents(y, v);
    double largest = 0;
    const Eigen::VectorXd f = mismatch(network, buses, v, powers(v, current), largest);
    answer.largest_mismatch.push_back(largest);
    if (!std::isfinite(largest) || !f.allFinite()) {
      answer.failure =
          "the mismatch is not a finite number at iteration " + std::to_string(iteration);
      return answer;
    }
    if (largest < kNewtonTolerance)
      break;
    if (iteration == kNewtonIterations) {
      answer.failure = "the largest mismatch is still above 1e-10 pu after " +
                       std::to_string(kNewtonIterations) + " iterations";
      return answer;
    }
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(jacobian(network, y, buses, v, current));
    if (!lu.isInvertible()) {
      answer.failure = "the Jacobian is singular at iteration " + std::to_string(iteration);
      return answer;
    }
    const Eigen::VectorXd dx = lu.solve(f);
    for (std::size_t m = 0; m < buses.size(); ++m) {
      const std::size_t i = buses[m];
      v.e[i] += dx(static_cast<Eigen::Index>(2 * m));
      v.f[i] += dx(static_cast<Eigen::Index>(2 * m + 1));
      if (network.buses[i].kind == BusKind::kRegulated) {
        // Back onto the circle of its magnitude, which the linear step leaves by the square of
        // the step: the magnitude holds to the last bit or two in every iteration.
        const double scale =
            std::sqrt(squared_magnitude(network.buses[i].v0) / (v.e[i] * v.e[i] + v.f[i] * v.f[i]));
        v.e[i] *= scale;
        v.f[i] *= scale;
      }
    }
  }
  answer.converged = true;
  answer.v = as_complex(v);
  return answer;
}

}  // namespace lf::reference
