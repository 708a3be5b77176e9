// The JSON document, built with nlohmann-json: every number as its printed digits give it,
// null where the report has asterisks, NaN or an infinity.

#include "export/json_writer.h"

#include <cmath>
#include <nlohmann/json.hpp>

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

// Both keys are present in every pair, and each half turns null by itself: a missing Mvar value
// leaves the MW beside it readable.
ordered_json power(const Value& p, const Value& q) {
  return ordered_json{{"p_mw", number(p)}, {"q_mvar", number(q)}};
}

}  // namespace

std::string write_json(const Solution& s) {
  const Report& r = s.report;
  ordered_json run;
  run["sweeps"] = r.sweeps ? ordered_json(*r.sweeps) : ordered_json(nullptr);
  run["base_mva"] = s.base_mva ? ordered_json(*s.base_mva) : ordered_json(nullptr);
  // Tied to base_mva rather than to its own text, so the two keys are null together.
  run["base_mva_from"] = s.base_mva ? ordered_json(s.base_mva_from) : ordered_json(nullptr);
  run["losses"] = power(r.loss_p, r.loss_q);

  ordered_json buses = ordered_json::array();
  // One index serves the buses, voltages and derived values, and the case's arrays when a case was
  // given. Those last two must be empty or as long as r.buses, since only emptiness is tested
  // before indexing.
  for (std::size_t i = 0; i < r.buses.size(); ++i) {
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
      // nlohmann-json turns a braced list of pairs that each start with a string into an object;
      // any other shape would become an array.
      bus["initial_voltage"] = {{"re_pu", number(b.v_re)}, {"im_pu", number(b.v_im)}};
    } else {
      bus["initial_voltage"] = {{"re_pu", number(s.case_buses[i].v_re)},
                                {"im_pu", number(s.case_buses[i].v_im)}};
    }
    // Last, so that the keys before it keep their order: the case's limits, not enforced.
    if (s.case_buses.empty() || s.case_buses[i].generators == 0) {
      bus["reactive_limits"] = nullptr;
    } else {
      const CaseBus& c = s.case_buses[i];
      bus["reactive_limits"] = {
          {"qmin_mvar", number(c.qmin)},
          {"qmax_mvar", number(c.qmax)},
          {"outside", c.q_outside ? ordered_json(*c.q_outside) : ordered_json(nullptr)}};
    }
    buses.push_back(std::move(bus));
  }

  ordered_json lines = ordered_json::array();
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const EchoLine& l = r.lines[i];
    const Flow& f = r.flows[i];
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
    // The loss is the sum of the two end flows above, so 50.0 MW in at one end and -49.5 at the
    // other give 0.5.
    line["loss"] = power(s.derived.lines[i].p_loss, s.derived.lines[i].q_loss);
    lines.push_back(std::move(line));
  }

  ordered_json doc;
  doc["run"] = std::move(run);
  doc["buses"] = std::move(buses);
  doc["lines"] = std::move(lines);
  return doc.dump(2) + "\n";
}

}  // namespace lf::exporter
