/*
 * Finds how far a solved report is from meeting the powers in its data, and words that for a
 * reader. largest_mismatch reduces the residuals of the buses to one worst value each for MW and
 * Mvar; residual_sentence takes that result, rounds it with figure and adds the tolerance through
 * tolerance_text. The functions share no state.
 */
#include "export/residual.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "export/fixed_text.h"

namespace lf::exporter {

namespace {

// A residual with two significant digits, two decimals from 1 up, at most the report's four.
std::string figure(double value) {
  // Zero leaves here because its log10 is not finite; the negated test sends NaN this way too.
  if (!(value < 1.0) || value == 0.0)
    return fixed(value, value == 0.0 ? kPowerDecimals : 2);
  // For 0.0123 the floor of log10 is -2, so 3 decimals give 0.012; 0.00012 asks for 5 and is held
  // to kPowerDecimals.
  const int decimals = static_cast<int>(1 - std::floor(std::log10(value)));
  return fixed(value, decimals < 2 ? 2 : decimals > kPowerDecimals ? kPowerDecimals : decimals);
}

}  // namespace

LargestMismatch largest_mismatch(const Report& report, const Derived& derived) {
  LargestMismatch largest;
  for (std::size_t i = 0; i < derived.buses.size(); ++i) {
    const BusDerived& b = derived.buses[i];
    // Index i must be the same bus in both lists.
    const int bus = report.buses[i].number;
    // A NaN residual is the largest of all: nothing is met there.
    const auto larger = [](const Value& v, const std::optional<double>& than) {
      return v && (!than || std::isnan(std::abs(*v)) || std::abs(*v) > *than);
    };
    // The second test keeps the first NaN and its bus, which a later NaN would otherwise replace.
    // Equal residuals keep the earlier bus.
    if (larger(b.p_mismatch, largest.p_mw) && !(largest.p_mw && std::isnan(*largest.p_mw))) {
      largest.p_mw = std::abs(*b.p_mismatch);
      largest.p_bus = bus;
    }
    if (larger(b.q_mismatch, largest.q_mvar) && !(largest.q_mvar && std::isnan(*largest.q_mvar))) {
      largest.q_mvar = std::abs(*b.q_mismatch);
      largest.q_bus = bus;
    }
  }
  return largest;
}

std::string tolerance_text(float tolerance) {
  char text[32];
  // Gives the shortest digits that read back as the same float; widened to double, 1e-4 would show
  // its rounding error.
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, tolerance, std::chars_format::scientific);
  if (ec != std::errc())
    return "?";
  // "1e-04" -> "1e-4", "2.5e+01" -> "2.5e1"
  std::string t(text, end);
  const std::size_t e = t.find('e');
  if (e == std::string::npos)
    return t;
  std::string exponent = t.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
    exponent.erase(0, 1);
  // Keeps the last digit, so "1e+00" becomes "1e0".
  while (exponent.size() > 1 && exponent[0] == '0')
    exponent.erase(0, 1);
  return t.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

std::string residual_sentence(const LargestMismatch& m, std::optional<float> tolerance) {
  std::string s;
  if (!m.p_mw && !m.q_mvar) {
    s = "no bus but the slack bus: the data fix no power for the answer to meet";
  } else {
    s = "the answer meets the data's powers to ";
    if (m.p_mw)
      s += figure(*m.p_mw) + " MW";
    if (m.p_mw && m.q_mvar)
      s += " and ";
    if (m.q_mvar)
      s += figure(*m.q_mvar) + " Mvar";
    if (m.p_mw && m.q_mvar && m.p_bus != m.q_bus)
      s += " (buses " + std::to_string(m.p_bus) + " and " + std::to_string(m.q_bus) + ")";
    else
      s += " (bus " + std::to_string(m.p_mw ? m.p_bus : m.q_bus) + ")";
  }
  s += "; the tolerance ";
  if (tolerance)
    s += tolerance_text(*tolerance) + " ";
  return s + "bounds the change of the voltages in the last sweep, not the powers";
}

}  // namespace lf::exporter
