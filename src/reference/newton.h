#pragma once
// Newton's method for the load flow of a reference network, in double precision: the answer that
// the program's single-precision sweeps are held against.
//
// Unknowns: the real and imaginary parts e, f of the voltage of every bus but the slack bus.
// The slack bus keeps its initial voltage, a regulated bus its initial magnitude and its active
// power (its reactive power is whatever the answer needs, without limits), a load bus both its
// powers. From the initial voltages, each iteration solves J dx = f for the mismatches
//   f = s - V conj(Y V)   (active parts of every bus but the slack, reactive parts of load buses)
//   |V0|^2 - e^2 - f^2    (regulated buses)
// with J their Jacobian with respect to the unknowns, and puts each regulated bus back on the
// circle of its magnitude, until the largest power mismatch is below kNewtonTolerance or
// kNewtonIterations have been made.
//
// Every step is a binary64 addition, subtraction, multiplication, division or square root
// (Eigen's scalar kernels, no fused multiply-add, no complex library call): every build, on
// every machine and C library, gives the same bits.

#include <complex>
#include <string>
#include <vector>

#include "reference/network.h"

namespace lf::reference {

/// The largest mismatch of an answer, per unit.
inline constexpr double kNewtonTolerance = 1e-10;
/// Iterations allowed: a network that converges takes a handful.
inline constexpr int kNewtonIterations = 30;

struct NewtonAnswer {
  bool converged = false;
  /// The largest mismatch, per unit, of the initial voltages (first) and after each iteration.
  std::vector<double> largest_mismatch;
  /// The voltage of each bus (bus i at index i - 1) when converged; empty otherwise.
  std::vector<std::complex<double>> v;
  /// Why there is no answer, a phrase ("the Jacobian is singular at iteration 3"); empty when
  /// converged.
  std::string failure;

  [[nodiscard]] int iterations() const { return static_cast<int>(largest_mismatch.size()) - 1; }
};

/// Solves `network` (one slack bus, at least one bus).
NewtonAnswer solve_newton(const Network& network);

/// The complex power that voltages `v` inject at each bus of `network`: V conj(Y V), per unit.
std::vector<std::complex<double>> injections(const Network& network,
                                             const std::vector<std::complex<double>>& v);

}  // namespace lf::reference
