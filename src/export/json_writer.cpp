// The JSON document, built with nlohmann-json: every number as its printed digits give it,
// null where the report has asterisks, NaN or an infinity.

#include "export/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "export/residual.h"

namespace lf::exporter {

namespace {

using nlohmann::ordered_json;

// Tests for an empty value first, so the dereference is never reached without a number. JSON has
// no literal for NaN or an infinity, hence null for those too. A finite value goes in as a double
// and is written with the fewest digits that read back the same, so 1.0400 comes out as 1.04.
ordered_json number(const Value& v) {
  if (!v || !std::isfinite(*v))
    return nullptr;
  return *v;
}

// A float of the data file as the decimal it was written as (its shortest text), not its binary
// expansion: 1e-4 rather than 9.999999747378752e-05.
ordered_json decimal(float value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value);
  if (ec != std::errc() || !std::isfinite(value))
    return number(static_cast<double>(value));
  *end = '\0';
  return std::strtod(text, nullptr);
}

// Both keys are present in every pair, and each half turns null by itself: a missing Mvar value
// leaves the MW beside it readable.
ordered_json power(const Value& p, const Value& q) {
  return ordered_json{{"p_mw", number(p)}, {"q_mvar", number(q)}};
}

ordered_json largest(const std::optional<LargestDifference>& d, const char* key) {
  if (!d)
    return nullptr;
  return ordered_json{{key, number(d->value)}, {"bus", d->bus}};
}

// Newton's answer: null without --reference; its buses and differences null when it has none.
ordered_json reference(const Solution& s) {
  if (!s.reference)
    return nullptr;
  const ReferenceAnswer& a = *s.reference;
  ordered_json ref;
  ref["method"] = kReferenceMethod;
  ref["network_from"] = a.source.data_file ? "data file" : "report echo";
  ref["data_file"] = a.source.data_file ? ordered_json(*a.source.data_file) : ordered_json(nullptr);
  ref["why_echo"] =
      a.source.why_echo.empty() ? ordered_json(nullptr) : ordered_json(a.source.why_echo);
  ref["tolerance_pu"] = reference::kNewtonTolerance;
  ref["max_iterations"] = reference::kNewtonIterations;
  ref["converged"] = a.newton.converged;
  ref["iterations"] =
      a.unsolved.empty() ? ordered_json(a.newton.iterations()) : ordered_json(nullptr);
  ordered_json history = ordered_json::array();
  for (const double m : a.newton.largest_mismatch)
    history.push_back(number(m));
  ref["largest_mismatch_pu"] = std::move(history);
  const std::string failure = a.unsolved.empty() ? a.newton.failure : a.unsolved;
  ref["failure"] = failure.empty() ? ordered_json(nullptr) : ordered_json(failure);
  if (a.buses.empty()) {
    ref["buses"] = nullptr;
  } else {
    ordered_json buses = ordered_json::array();
    for (std::size_t i = 0; i < a.buses.size(); ++i) {
      const NewtonBus& b = a.buses[i];
      buses.push_back({{"bus", s.report.buses[i].number},
                       {"vm_pu", number(b.vm)},
                       {"va_deg", number(b.va_deg)},
                       // To the report's decimals: the data's per-unit floats are not its decimals.
                       {"generation", power(std::round(b.pg_mw * 1e4) / 1e4 + 0.0,
                                            std::round(b.qg_mvar * 1e4) / 1e4 + 0.0)}});
    }
    ref["buses"] = std::move(buses);
  }
  ref["difference"] = a.vm_pu && a.va_deg ? ordered_json{{"vm", largest(a.vm_pu, "pu")},
                                                         {"va", largest(a.va_deg, "deg")}}
                                          : ordered_json(nullptr);
  return ref;
}

// The run as a whole: its sweeps, base, losses, tolerance and the answer's largest mismatch.
ordered_json run_json(const Solution& s) {
  const Report& r = s.report;
  ordered_json run;
  run["sweeps"] = r.sweeps ? ordered_json(*r.sweeps) : ordered_json(nullptr);
  run["base_mva"] = s.base_mva ? ordered_json(*s.base_mva) : ordered_json(nullptr);
  run["base_mva_from"] = s.base_mva ? ordered_json(s.base_mva_from) : ordered_json(nullptr);
  run["losses"] = power(r.loss_p, r.loss_q);
  run["tolerance"] = s.tolerance ? decimal(*s.tolerance) : ordered_json(nullptr);
  const LargestMismatch m = largest_mismatch(r, s.derived);
  run["largest_mismatch"] = {{"p_mw", number(m.p_mw)},
                             {"p_bus", m.p_mw ? ordered_json(m.p_bus) : ordered_json(nullptr)},
                             {"q_mvar", number(m.q_mvar)},
                             {"q_bus", m.q_mvar ? ordered_json(m.q_bus) : ordered_json(nullptr)}};
  return run;
}

// Bus `i` (0-based): the report's figures, what the flows imply, the case's where it is given.
ordered_json bus_json(const Solution& s, std::size_t i) {
  const Report& r = s.report;
  const EchoBus& b = r.buses[i];
  const BusDerived& d = s.derived.buses[i];
  ordered_json bus;
  bus["bus"] = b.number;
  bus["case_bus"] = s.case_bus.empty() ? ordered_json(nullptr) : ordered_json(s.case_bus[i]);
  bus["type"] = bus_kind(b.type);
  bus["type_code"] = b.type ? ordered_json(*b.type) : ordered_json(nullptr);
  bus["vm_pu"] = number(r.voltages[i].vm);
  bus["va_deg"] = number(r.voltages[i].va);
  bus["load"] = power(b.pd, b.qd);
  bus["generation"] = power(d.p_generation, d.q_generation);
  bus["injection"] = power(d.p_injection, d.q_injection);
  bus["data_generation"] = power(b.pg, b.qg);
  // The case's initial voltage in full where a case is given; the report prints two decimals.
  if (s.case_buses.empty()) {
    bus["initial_voltage"] = {{"re_pu", number(b.v_re)}, {"im_pu", number(b.v_im)}};
  } else {
    bus["initial_voltage"] = {{"re_pu", number(s.case_buses[i].v_re)},
                              {"im_pu", number(s.case_buses[i].v_im)}};
  }
  // After the keys before it, so that they keep their order: the case's limits, not enforced.
  if (s.case_buses.empty() || s.case_buses[i].generators == 0) {
    bus["reactive_limits"] = nullptr;
  } else {
    const CaseBus& c = s.case_buses[i];
    bus["reactive_limits"] = {
        {"qmin_mvar", number(c.qmin)},
        {"qmax_mvar", number(c.qmax)},
        {"outside", c.q_outside ? ordered_json(*c.q_outside) : ordered_json(nullptr)}};
  }
  // After the keys before it: the data's generation less the generation the flows imply.
  bus["mismatch"] = {{"p_mw", number(d.p_mismatch)},
                     {"q_mvar", number(d.q_mismatch)},
                     {"resolution", std::ceil(d.allowance * 1e4) / 1e4}};
  return bus;
}

// Line `i` (0-based): its ends, its data and the power entering it at each end.
ordered_json line_json(const Solution& s, std::size_t i) {
  const EchoLine& l = s.report.lines[i];
  const Flow& f = s.report.flows[i];
  ordered_json line;
  line["line"] = i + 1;
  line["from_bus"] = l.from;
  line["to_bus"] = l.to;
  line["from_case_bus"] =
      s.case_bus.empty() ? ordered_json(nullptr) : ordered_json(bus_name(s, l.from));
  line["to_case_bus"] =
      s.case_bus.empty() ? ordered_json(nullptr) : ordered_json(bus_name(s, l.to));
  line["impedance"] = {{"r_pu", number(l.r)}, {"x_pu", number(l.x)}};
  line["shunt"] = {{"g_pu", number(l.g)}, {"b_pu", number(l.b)}};
  line["from"] = power(f.p_from, f.q_from);
  line["to"] = power(f.p_to, f.q_to);
  line["loss"] = power(s.derived.lines[i].p_loss, s.derived.lines[i].q_loss);
  return line;
}

}  // namespace

std::string write_json(const Solution& s) {
  ordered_json buses = ordered_json::array();
  for (std::size_t i = 0; i < s.report.buses.size(); ++i)
    buses.push_back(bus_json(s, i));
  ordered_json lines = ordered_json::array();
  for (std::size_t i = 0; i < s.report.lines.size(); ++i)
    lines.push_back(line_json(s, i));
  ordered_json doc;
  doc["run"] = run_json(s);
  doc["buses"] = std::move(buses);
  doc["lines"] = std::move(lines);
  doc["reference"] = reference(s);
  return doc.dump(2) + "\n";
}

}  // namespace lf::exporter
