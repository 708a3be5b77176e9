/*
 * Solves the network by Newton's method, turns the solution into bus voltages and generation, and
 * finds how far the report's printed voltages lie from it. An answer is filled either by a solve
 * or, when no network could be had, by a reason alone. The sentence built from it tests those
 * outcomes in order: no network, no convergence, then the mismatch and the differences.
 */
#include "export/reference_answer.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "export/fixed_text.h"
#include "network/arctangent.h"

namespace lf::exporter {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A mismatch in per unit, as small as it gets: "4.2e-15".
std::string small(double value) {
  if (value == 0)
    return "0";
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.1e", value);
  if (length < 0 || length >= static_cast<int>(sizeof text))
    return "?";
  std::string t(text);
  // "4.2e-15" as printf gives it, "4.2e-05" without the exponent's zero.
  const std::size_t e = t.find("e-0");
  // "4.2e-05" becomes "4.2e-5", while "1.0e-10" has no zero to drop and stays.
  if (e != std::string::npos)
    t.erase(e + 2, 1);
  const std::size_t p = t.find("e+0");
  if (p != std::string::npos)
    t.erase(p + 2, 1);
  return t;
}

// A NaN replaces whatever is held, and no number replaces it after that, since a comparison with
// NaN is false. On a tie the earlier bus stays.
void keep_larger(std::optional<LargestDifference>& largest, double value, int bus) {
  if (!largest || value > largest->value || std::isnan(value))
    largest = LargestDifference{value, bus};
}

std::string from(const NetworkSource& source) {
  if (source.data_file)
    return "the network from " + *source.data_file;
  std::string s = "the network from the report's echo at its printed digits";
  if (!source.why_echo.empty())
    s += ", " + source.why_echo;
  return s;
}

}  // namespace

ReferenceAnswer reference_answer(const Report& report, const reference::Network& network,
                                 double base_mva, NetworkSource source) {
  ReferenceAnswer a;
  a.source = std::move(source);
  a.newton = reference::solve_newton(network);
  if (!a.newton.converged)
    return a;
  const std::vector<std::complex<double>> s = reference::injections(network, a.newton.v);
  // Buses are matched by position, so the network must list them in the report's order, with an
  // echo row and a voltage row for each.
  for (std::size_t i = 0; i < a.newton.v.size(); ++i) {
    const std::complex<double> v = a.newton.v[i];
    const EchoBus& echo = report.buses[i];
    NewtonBus b;
    // Of the parts alone, not the C library's hypot and atan2: every build prints the same digits.
    b.vm = std::sqrt(v.real() * v.real() + v.imag() * v.imag());
    b.va_deg = atan2_binary64(v.imag(), v.real()) * 180 / kPi;
    // An injection of -0.5 pu on a base of 100 with a load of 50 MW gives no generation. A load
    // printed as asterisks counts as zero here.
    b.pg_mw = s[i].real() * base_mva + echo.pd.value_or(0);
    b.qg_mvar = s[i].imag() * base_mva + echo.qd.value_or(0);
    a.buses.push_back(b);
    const Voltage& printed = report.voltages[i];
    if (printed.vm)
      keep_larger(a.vm_pu, std::abs(*printed.vm - b.vm), echo.number);
    if (printed.va) {
      // Angles a turn apart are the same angle.
      const double d = std::remainder(*printed.va - b.va_deg, 360.0);
      // Printed 179.9 against -179.9 is 359.8 apart, which the remainder brings to -0.2, so 0.2
      // degrees is kept.
      keep_larger(a.va_deg, std::abs(d), echo.number);
    }
  }
  return a;
}

ReferenceAnswer unsolved_reference(NetworkSource source, std::string why) {
  ReferenceAnswer a;
  a.source = std::move(source);
  a.unsolved = std::move(why);
  return a;
}

std::string reference_sentence(const ReferenceAnswer& a) {
  std::string s = "Newton's method in double precision (" + from(a.source) + ")";
  // Tested before convergence, because no solve has filled the Newton part in this case.
  if (!a.unsolved.empty())
    return s + " gives no answer: " + a.unsolved;
  if (!a.newton.converged)
    return s + " does not converge and gives no answer: " + a.newton.failure;
  const int iterations = a.newton.iterations();
  s += " meets the powers to " + small(a.newton.largest_mismatch.back()) + " pu in " +
       std::to_string(iterations) + (iterations == 1 ? " iteration" : " iterations");
  if (!a.vm_pu || !a.va_deg)
    return s;
  return s + "; the answer differs from it by at most " +
         fixed(a.vm_pu->value, kMagnitudeDecimals) + " pu in magnitude (bus " +
         std::to_string(a.vm_pu->bus) + ") and " + fixed(a.va_deg->value, kAngleDecimals) +
         " degrees in angle (bus " + std::to_string(a.va_deg->bus) + ")";
}

}  // namespace lf::exporter
