// The case file held against the report: read and mapped by the importer as a plain and, when
// that does not match, a flat import, compared value by value with the report's echo within
// its printed digits, and the regulated buses' reactive generation against the case's limits.

#include "export/case_match.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "export/fixed_text.h"
#include "import/case_reader.h"
#include "import/convert.h"
#include "import/shortest_text.h"
#include "import/token.h"
#include "tools/shown.h"

namespace lf::exporter {

namespace {

// Whether a printed value shows the case's decimal text: the program holds it as a 32-bit float
// (a relative error of 2^-24) and prints it to `decimals` places.
bool shows(const Value& printed, std::string_view text, int decimals) {
  if (!printed)
    return true;  // asterisks tell nothing either way
  const double value = importer::number_text_value(text);
  const double slack = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::abs(value) * 1.2e-7;
  return std::abs(*printed - value) <= slack;
}

// The first difference between the report's echo and the mapped network, or nothing.
std::optional<std::string> difference(const Report& r, const importer::DataNetwork& net,
                                      bool flat) {
  if (net.buses.size() != r.buses.size())
    return "the case has " + std::to_string(net.buses.size()) + " buses, the report " +
           std::to_string(r.buses.size());
  if (net.lines.size() != r.lines.size())
    return "the case has " + std::to_string(net.lines.size()) + " in-service lines, the report " +
           std::to_string(r.lines.size());
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const EchoLine& e = r.lines[i];
    const importer::DataLine& c = net.lines[i];
    const std::string l = "line " + std::to_string(i + 1);
    if (e.from != c.pl || e.to != c.ql)
      return l + " joins buses " + std::to_string(e.from) + " and " + std::to_string(e.to) +
             " in the report, " + std::to_string(c.pl) + " and " + std::to_string(c.ql) +
             " in the case";
    const struct {
      const Value& printed;
      std::string_view text;
      const char* what;
    } values[] = {
        {e.r, c.r, "resistance"}, {e.x, c.x, "reactance"}, {e.b, c.b_half, "shunt susceptance"}};
    for (const auto& v : values) {
      if (!shows(v.printed, v.text, kImpedanceDecimals))
        return l + "'s " + v.what + " is " + fixed(*v.printed, kImpedanceDecimals) +
               " in the report and " + clipped(v.text) + " in the case";
    }
    if (!shows(e.g, "0", kImpedanceDecimals))
      return l + "'s shunt conductance is " + fixed(*e.g, kImpedanceDecimals) +
             " in the report and 0 in the case";
  }
  for (std::size_t i = 0; i < r.buses.size(); ++i) {
    const EchoBus& e = r.buses[i];
    const importer::DataBus& c = net.buses[i];
    const std::string b =
        "bus " + std::to_string(i + 1) + " (case bus " + std::to_string(c.case_bus) + ")";
    if (e.type && *e.type != c.itip)
      return b + " is of type " + std::to_string(*e.type) + " in the report and " +
             std::to_string(c.itip) + " in the case";
    const struct {
      const Value& printed;
      std::string_view text;
      int decimals;
      const char* what;
    } values[] = {{e.pg, c.pg, kPowerDecimals, "active generation"},
                  {e.qg, c.qg, kPowerDecimals, "reactive generation"},
                  {e.pd, c.pd, kPowerDecimals, "active load"},
                  {e.qd, c.qd, kPowerDecimals, "reactive load"},
                  {e.v_re, c.vre, kInitialVoltageDecimals, "initial voltage (real part)"},
                  {e.v_im, c.vim, kInitialVoltageDecimals, "initial voltage (imaginary part)"}};
    for (const auto& v : values) {
      if (!shows(v.printed, v.text, v.decimals))
        return b + "'s " + v.what + " is " + fixed(*v.printed, v.decimals) + " in the report and " +
               clipped(v.text) + " in the case" + (flat ? " imported with --flat" : "");
    }
  }
  return std::nullopt;
}

}  // namespace

Result<CaseMatch, Failure> match_case(std::string_view case_text, const Report& report) {
  const Result<importer::CaseData> read = importer::read_case(case_text);
  if (!read.ok())
    return Failure{read.fault()};
  const importer::Conversion plain = importer::convert(read.value(), {});
  if (!plain.refusals.empty())
    return Failure{{0, "the importer refuses the case: " + plain.refusals.front()},
                   kExportCaseMismatch};
  // The initial voltages differ between a plain and a flat import; either may have made the
  // report.
  std::optional<std::string> why = difference(report, plain.network, false);
  importer::Conversion flat;
  if (why) {
    importer::Options options;
    options.flat = true;
    flat = importer::convert(read.value(), options);
    if (!difference(report, flat.network, true))
      why.reset();
  }
  if (why)
    return Failure{{0, "the case does not give the network of the report: " + *why},
                   kExportCaseMismatch};
  CaseMatch match;
  // The initial voltages of the import that made the report: the report prints two decimals.
  const importer::DataNetwork& made = flat.network.buses.empty() ? plain.network : flat.network;
  for (const importer::DataBus& bus : made.buses) {
    match.case_bus.push_back(bus.case_bus);
    match.buses.push_back({importer::number_text_value(bus.vre),
                           importer::number_text_value(bus.vim), bus.generators, bus.qmin, bus.qmax,
                           std::nullopt});
  }
  match.base_mva = importer::number_text_value(plain.network.pbase);
  return match;
}

std::vector<std::string> check_reactive_limits(const Report& report, const Derived& derived,
                                               CaseMatch& match) {
  std::vector<std::string> said;
  for (std::size_t i = 0; i < match.buses.size(); ++i) {
    CaseBus& b = match.buses[i];
    const Value& q = derived.buses[i].q_generation;
    // Only a regulated bus: a load bus generates its data's Q, the slack bus whatever balances.
    if (report.buses[i].type != 2 || b.generators == 0 || !q || !std::isfinite(*q))
      continue;
    const double allowance = derived.buses[i].allowance;
    const bool above = *q > b.qmax + allowance, below = *q < b.qmin - allowance;
    b.q_outside = above || below;
    if (!above && !below)
      continue;
    said.push_back("bus " + std::to_string(report.buses[i].number) + " (case bus " +
                   std::to_string(match.case_bus[i]) +
                   ", a regulated bus): the flows imply a reactive generation of " +
                   fixed(*q, kPowerDecimals) + " Mvar, " + (above ? "above" : "below") + " the " +
                   importer::shortest_text(above ? b.qmax : b.qmin) + " Mvar of its generators' " +
                   (above ? "Qmax" : "Qmin") + " in the case; reactive limits are not enforced");
  }
  return said;
}

}  // namespace lf::exporter
