// The bus and line tables: one header row and one CR LF row per bus or line, every number with
// the digits the report prints, an empty field where a value is missing.

#include "export/csv_writer.h"

#include <cmath>
#include <string>

#include "export/fixed_text.h"
#include "import/shortest_text.h"

namespace lf::exporter {

namespace {

// A field with the report's decimals.
std::string field(const Value& v, int decimals) {
  if (!v)
    return "";
  if (std::isnan(*v))
    return "NaN";
  if (std::isinf(*v))
    return *v > 0 ? "inf" : "-inf";
  return fixed(*v, decimals);
}

// A value of the case, in full.
std::string case_field(double v) {
  return std::isfinite(v) ? importer::shortest_text(v) : field(v, 0);
}

void row(std::string& out, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& f : fields) {
    if (!first)
      out += ',';
    out += f;
    first = false;
  }
  out += "\r\n";
}

}  // namespace

std::string write_buses_csv(const Solution& s) {
  const Report& r = s.report;
  std::string out;
  row(out, {"bus", "case_bus", "type", "vm_pu", "va_deg", "pd_mw", "qd_mvar", "pg_mw", "qg_mvar",
            "p_injection_mw", "q_injection_mvar", "pg_data_mw", "qg_data_mvar", "v0_re_pu",
            "v0_im_pu", "p_mismatch_mw", "q_mismatch_mvar"});
  for (std::size_t i = 0; i < r.buses.size(); ++i) {
    const EchoBus& b = r.buses[i];
    const BusDerived& d = s.derived.buses[i];
    // The case's initial voltage in full where a case is given; the report prints two decimals.
    const bool cased = !s.case_buses.empty();
    row(out, {std::to_string(b.number), s.case_bus.empty() ? "" : std::to_string(s.case_bus[i]),
              bus_kind(b.type), field(r.voltages[i].vm, kMagnitudeDecimals),
              field(r.voltages[i].va, kAngleDecimals), field(b.pd, kPowerDecimals),
              field(b.qd, kPowerDecimals), field(d.p_generation, kPowerDecimals),
              field(d.q_generation, kPowerDecimals), field(d.p_injection, kPowerDecimals),
              field(d.q_injection, kPowerDecimals), field(b.pg, kPowerDecimals),
              field(b.qg, kPowerDecimals),
              cased ? case_field(s.case_buses[i].v_re) : field(b.v_re, kInitialVoltageDecimals),
              cased ? case_field(s.case_buses[i].v_im) : field(b.v_im, kInitialVoltageDecimals),
              field(d.p_mismatch, kPowerDecimals), field(d.q_mismatch, kPowerDecimals)});
  }
  return out;
}

std::string write_lines_csv(const Solution& s) {
  const Report& r = s.report;
  std::string out;
  row(out, {"line", "from_bus", "to_bus", "from_case_bus", "to_case_bus", "r_pu", "x_pu",
            "g_shunt_pu", "b_shunt_pu", "p_from_mw", "q_from_mvar", "p_to_mw", "q_to_mvar",
            "p_loss_mw", "q_loss_mvar"});
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const EchoLine& l = r.lines[i];
    const Flow& f = r.flows[i];
    const LineDerived& d = s.derived.lines[i];
    const bool named = !s.case_bus.empty();
    row(out, {std::to_string(i + 1), std::to_string(l.from), std::to_string(l.to),
              named ? std::to_string(bus_name(s, l.from)) : "",
              named ? std::to_string(bus_name(s, l.to)) : "", field(l.r, kImpedanceDecimals),
              field(l.x, kImpedanceDecimals), field(l.g, kImpedanceDecimals),
              field(l.b, kImpedanceDecimals), field(f.p_from, kPowerDecimals),
              field(f.q_from, kPowerDecimals), field(f.p_to, kPowerDecimals),
              field(f.q_to, kPowerDecimals), field(d.p_loss, kPowerDecimals),
              field(d.q_loss, kPowerDecimals)});
  }
  return out;
}

}  // namespace lf::exporter
