// What the report implies beyond what it prints: injections summed from the flow table, the
// generation they give with the data echo's load and the residual against its generation, the
// base power the flows reveal, and the sums that disagree with the report's own beyond its
// printed digits.

#include "export/derived.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <utility>

#include "export/fixed_text.h"

namespace lf::exporter {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Half a unit in the last printed place of a value with `decimals` decimals.
double half_unit(int decimals) {
  return 0.5 * std::pow(10.0, -decimals);
}

// `value` rounded to `decimals` decimals (the nearest double to that decimal).
double round_to(double value, int decimals) {
  if (!std::isfinite(value))
    return value;
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

Value sum(const Value& a, const Value& b) {
  if (!a || !b)
    return std::nullopt;
  return round_to(*a + *b, kPowerDecimals);
}

Value difference(const Value& a, const Value& b) {
  if (!a || !b)
    return std::nullopt;
  return round_to(*a - *b, kPowerDecimals);
}

// The base power that one line's sending-end flow implies, or nothing when a value is missing
// or the flow is too small for its printed digits to tell.
std::optional<double> implied_base(const Report& r, std::size_t i) {
  const EchoLine& l = r.lines[i];
  const Flow& f = r.flows[i];
  const Voltage& a = r.voltages[static_cast<std::size_t>(l.from - 1)];
  const Voltage& b = r.voltages[static_cast<std::size_t>(l.to - 1)];
  if (!l.r || !l.x || !l.g || !l.b || !f.p_from || !f.q_from || !a.vm || !a.va || !b.vm || !b.va)
    return std::nullopt;
  using C = std::complex<double>;
  const C va = std::polar(*a.vm, *a.va * kPi / 180), vb = std::polar(*b.vm, *b.va * kPi / 180);
  const C z(*l.r, *l.x), y(*l.g, *l.b);
  const C current = (va - vb) / z + y * va;
  const double per_unit = std::abs(va * std::conj(current));
  const double mva = std::abs(C(*f.p_from, *f.q_from));
  // Below a few MVA the four printed decimals of the flow and the voltages' five do not fix the
  // ratio to two digits.
  if (!(per_unit > 1e-3) || !(mva > 1.0) || !std::isfinite(mva))
    return std::nullopt;
  return mva / per_unit;
}

// Each bus's injection and generation, each line's loss: sums of printed flows.
void sum_flows(const Report& r, Derived& d) {
  d.buses.assign(r.buses.size(), BusDerived{0.0, 0.0, {}, {}, {}, {}});
  for (const Flow& f : r.flows) {
    BusDerived& from = d.buses[static_cast<std::size_t>(f.from - 1)];
    BusDerived& to = d.buses[static_cast<std::size_t>(f.to - 1)];
    from.p_injection = sum(from.p_injection, f.p_from);
    from.q_injection = sum(from.q_injection, f.q_from);
    to.p_injection = sum(to.p_injection, f.p_to);
    to.q_injection = sum(to.q_injection, f.q_to);
    d.lines.push_back({sum(f.p_from, f.p_to), sum(f.q_from, f.q_to)});
  }
  for (std::size_t i = 0; i < r.buses.size(); ++i) {
    BusDerived& b = d.buses[i];
    b.p_generation = sum(b.p_injection, r.buses[i].pd);
    b.q_generation = sum(b.q_injection, r.buses[i].qd);
  }
}

// The base power: the lines with enough flow must agree within 2 %.
std::optional<double> base_power(const Report& r) {
  double low = 0, high = 0;
  bool any = false;
  for (std::size_t i = 0; i < r.flows.size(); ++i) {
    const std::optional<double> base = implied_base(r, i);
    if (!base)
      continue;
    low = any ? std::min(low, *base) : *base;
    high = any ? std::max(high, *base) : *base;
    any = true;
  }
  if (!any || !(high <= low * 1.02))
    return std::nullopt;
  const double mid = 0.5 * (low + high);
  const double unit = std::pow(10.0, std::floor(std::log10(mid)) - 1);
  return std::round(mid / unit) * unit;
}

// How far the program's own single-precision arithmetic may move a flow: the current is a
// difference of nearly equal voltages over the series impedance, so its rounding grows with
// |V|^2 / |z| (a few hundredths of a MW on a short line at 100 MVA), far beyond the fourth
// printed decimal. Every flow is allowed half a unit of that decimal and this much more.
std::vector<double> end_allowances(const Report& r, std::optional<double> base_mva) {
  std::vector<double> end_slack(r.lines.size(), half_unit(kPowerDecimals));
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const EchoLine& l = r.lines[i];
    double vmax = 1.0;
    for (const int bus : {l.from, l.to}) {
      const Value& vm = r.voltages[static_cast<std::size_t>(bus - 1)].vm;
      if (vm && std::isfinite(*vm))
        vmax = std::max(vmax, *vm);
    }
    const double z = l.r && l.x ? std::hypot(*l.r, *l.x) : 0.0;
    const double y = l.g && l.b ? std::hypot(*l.g, *l.b) : 0.0;
    const double scale = base_mva.value_or(100.0) * vmax * vmax * ((z > 0 ? 2.0 / z : 1e4) + y);
    end_slack[i] += 32.0 * std::ldexp(scale, -24);
  }
  return end_slack;
}

void disagree(Derived& d, std::string sentence) {
  if (d.disagreements.size() < kMaxDisagreements)
    d.disagreements.push_back(std::move(sentence));
  else
    ++d.more_disagreements;
}

// The losses: each printed flow is off by up to half a unit of its last place, the printed
// total by half a unit of its own.
void check_losses(const Report& r, const std::vector<double>& end_slack, Derived& d) {
  double loss_slack = half_unit(kLossDecimals) + 1e-9;
  for (const double e : end_slack)
    loss_slack += 2 * e;
  const auto check = [&](Value LineDerived::*part, const Value& printed, const char* unit,
                         const char* kind) {
    double total = 0;
    for (const LineDerived& l : d.lines) {
      const Value& v = l.*part;
      if (!v)
        return;
      total += *v;
    }
    if (printed && std::isfinite(*printed) && std::abs(total - *printed) > loss_slack) {
      disagree(d, "the " + std::string(kind) + " line losses add up to " +
                      fixed(total, kPowerDecimals) + " " + unit +
                      " where the report prints a total of " + fixed(*printed, kLossDecimals) +
                      " " + unit);
    }
  };
  check(&LineDerived::p_loss, r.loss_p, "MW", "active");
  check(&LineDerived::q_loss, r.loss_q, "Mvar", "reactive");
}

// The residual of every bus whose type fixes a power: the iteration stops on the change of the
// voltages, not on the powers, so a load bus misses its data by what is left, and a regulated
// bus its active power. Each bus is allowed its data generation and load printed to half a
// unit, and each of its lines' ends.
void residual(const Report& r, const std::vector<double>& end_slack, Derived& d) {
  std::vector<double> bus_slack(r.buses.size(), 2 * half_unit(kPowerDecimals) + 1e-9);
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    bus_slack[static_cast<std::size_t>(r.lines[i].from - 1)] += end_slack[i];
    bus_slack[static_cast<std::size_t>(r.lines[i].to - 1)] += end_slack[i];
  }
  for (std::size_t i = 0; i < r.buses.size(); ++i) {
    const EchoBus& bus = r.buses[i];
    BusDerived& b = d.buses[i];
    b.allowance = bus_slack[i];
    if (!bus.type || *bus.type == 0)
      continue;
    b.p_mismatch = difference(bus.pg, b.p_generation);
    if (*bus.type != 2)
      b.q_mismatch = difference(bus.qg, b.q_generation);
  }
}

}  // namespace

Derived derive(const Report& r) {
  Derived d;
  sum_flows(r, d);
  d.base_mva = base_power(r);
  const std::vector<double> end_slack = end_allowances(r, d.base_mva);
  check_losses(r, end_slack, d);
  residual(r, end_slack, d);
  return d;
}

}  // namespace lf::exporter
