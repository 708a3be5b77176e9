#include "reference/newton.h"

#include <Eigen/Dense>
#include <cmath>
#include <cstddef>

#include "reference/admittance.h"

namespace lf::reference {

namespace {

using Complex = std::complex<double>;
using Matrix = Eigen::MatrixXcd;
using Vector = Eigen::VectorXcd;

Matrix as_matrix(const Network& network) {
  const auto n = static_cast<Eigen::Index>(network.buses.size());
  const std::vector<Complex> y = admittance(network);
  Matrix m(n, n);
  for (Eigen::Index i = 0; i < n; ++i) {
    for (Eigen::Index j = 0; j < n; ++j)
      m(i, j) = y[static_cast<std::size_t>(i * n + j)];
  }
  return m;
}

// The unknowns' buses: angles of every bus but the slack, magnitudes of the load buses.
struct Unknowns {
  std::vector<Eigen::Index> angle, magnitude;
  [[nodiscard]] Eigen::Index size() const {
    return static_cast<Eigen::Index>(angle.size() + magnitude.size());
  }
};

Unknowns unknowns(const Network& network) {
  Unknowns u;
  for (std::size_t i = 0; i < network.buses.size(); ++i) {
    const BusKind kind = network.buses[i].kind;
    if (kind != BusKind::kSlack)
      u.angle.push_back(static_cast<Eigen::Index>(i));
    if (kind == BusKind::kLoad)
      u.magnitude.push_back(static_cast<Eigen::Index>(i));
  }
  return u;
}

// f = s - V conj(Y V): active rows for the angles' buses, then reactive rows for the magnitudes'.
Eigen::VectorXd mismatch(const Network& network, const Unknowns& u, const Vector& s_calc) {
  Eigen::VectorXd f(u.size());
  Eigen::Index row = 0;
  for (const Eigen::Index i : u.angle)
    f(row++) = network.buses[static_cast<std::size_t>(i)].s.real() - s_calc(i).real();
  for (const Eigen::Index i : u.magnitude)
    f(row++) = network.buses[static_cast<std::size_t>(i)].s.imag() - s_calc(i).imag();
  return f;
}

// The Jacobian of V conj(Y V) with respect to the unknowns, I = Y V:
//   dS/dtheta = j diag(V) conj(diag(I) - Y diag(V))
//   dS/d|V|   = diag(V) conj(Y diag(V/|V|)) + conj(diag(I)) diag(V/|V|)
Eigen::MatrixXd jacobian(const Matrix& y, const Vector& v, const Unknowns& u) {
  const Vector current = y * v;
  const Vector unit = v.array() / v.array().abs().cast<Complex>();
  const Matrix d_angle = Complex(0, 1) * v.asDiagonal() *
                         (Matrix(current.asDiagonal()) - y * v.asDiagonal()).conjugate();
  const Matrix d_magnitude = v.asDiagonal() * (y * unit.asDiagonal()).conjugate() +
                             Matrix(current.conjugate().asDiagonal()) * unit.asDiagonal();
  Eigen::MatrixXd j(u.size(), u.size());
  const auto fill = [&](const std::vector<Eigen::Index>& rows, Eigen::Index row0, bool active) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Eigen::Index i = rows[r];
      const auto part = [&](const Complex& z) { return active ? z.real() : z.imag(); };
      Eigen::Index col = 0;
      for (const Eigen::Index k : u.angle)
        j(row0 + static_cast<Eigen::Index>(r), col++) = part(d_angle(i, k));
      for (const Eigen::Index k : u.magnitude)
        j(row0 + static_cast<Eigen::Index>(r), col++) = part(d_magnitude(i, k));
    }
  };
  fill(u.angle, 0, true);
  fill(u.magnitude, static_cast<Eigen::Index>(u.angle.size()), false);
  return j;
}

Vector power(const Matrix& y, const Vector& v) {
  return v.array() * (y * v).conjugate().array();
}

}  // namespace

std::vector<Complex> injections(const Network& network, const std::vector<Complex>& v) {
  const Matrix y = as_matrix(network);
  Vector voltages(static_cast<Eigen::Index>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i)
    voltages(static_cast<Eigen::Index>(i)) = v[i];
  const Vector s = power(y, voltages);
  return {s.data(), s.data() + s.size()};
}

NewtonAnswer solve_newton(const Network& network) {
  NewtonAnswer answer;
  const Matrix y = as_matrix(network);
  const Unknowns u = unknowns(network);
  const auto n = static_cast<Eigen::Index>(network.buses.size());
  Eigen::VectorXd angle(n), magnitude(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    angle(i) = std::arg(network.buses[static_cast<std::size_t>(i)].v0);
    magnitude(i) = std::abs(network.buses[static_cast<std::size_t>(i)].v0);
  }
  const auto voltages = [&] {
    Vector v(n);
    for (Eigen::Index i = 0; i < n; ++i)
      v(i) = std::polar(magnitude(i), angle(i));
    return v;
  };
  Vector v = voltages();
  for (int iteration = 0;; ++iteration) {
    const Eigen::VectorXd f = mismatch(network, u, power(y, v));
    const double largest = f.size() == 0 ? 0.0 : f.cwiseAbs().maxCoeff();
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
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(jacobian(y, v, u));
    if (!lu.isInvertible()) {
      answer.failure = "the Jacobian is singular at iteration " + std::to_string(iteration);
      return answer;
    }
    const Eigen::VectorXd dx = lu.solve(f);
    Eigen::Index at = 0;
    for (const Eigen::Index i : u.angle)
      angle(i) += dx(at++);
    for (const Eigen::Index i : u.magnitude)
      magnitude(i) += dx(at++);
    v = voltages();
  }
  answer.converged = true;
  answer.v.assign(v.data(), v.data() + v.size());
  return answer;
}

}  // namespace lf::reference
