#pragma once
// The ends of a run whose Gauss iteration cannot give a solution: one line on standard error,
// then the end-of-run clean-up and exit status 3. Real values are printed as %.6E.

#include <string_view>

namespace lf {

/// How every message below opens, then what the iteration did ("was not started", "did not
/// converge", "broke down") up to a colon.
inline constexpr std::string_view kIterationPrefix = "loadflow: the iteration ";
inline constexpr std::string_view kNoConvergence = "did not converge";

/// "loadflow: the iteration was not started: the tolerance -1.000000E-04 is negative, and no
/// convergence measure can meet it"
[[noreturn]] void end_negative_tolerance(float tol);

/// "loadflow: the iteration did not converge: 100000 sweeps made, the last convergence measure
/// 1.000000E+00 is still greater than the tolerance 1.000000E-04"
[[noreturn]] void end_no_convergence(int sweeps, float err, float tol);

/// "loadflow: the iteration was not started: the tolerance nan is not a number, and no
/// convergence measure can meet it" (%.6e: "nan" or "-nan", as the data file may spell it)
[[noreturn]] void end_nan_tolerance(float tol);

/// "loadflow: the iteration broke down: sweep 1 left bus 3 without a finite voltage"
[[noreturn]] void end_breakdown(int sweep, int bus);

}  // namespace lf
