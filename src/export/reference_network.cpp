/*
 * Builds the network for Newton's method in one of two ways. From a data file, the program's
 * reader fills the shared storage, the values there are compared with the report's echo, and only
 * then is each bus converted to per unit and copied out; the echo prints powers in MVA, so the
 * comparison has to come before the conversion. From the echo alone, the printed values are
 * checked and divided by the base power without using that storage. Storage counts buses and lines
 * from 1, the vectors from 0.
 */
#include "export/reference_network.h"

#include <cmath>
#include <complex>
#include <cstddef>

#include "export/fixed_text.h"
#include "input/byte_source.h"
#include "input/echo.h"
#include "input/lei.h"
#include "network/storage.h"

namespace lf::exporter {

namespace {

using reference::BusKind;

// Any type other than 0 and 2 counts as a load bus, so 1 and 7 give the same kind.
BusKind kind(int type) {
  return type == 0 ? BusKind::kSlack : type == 2 ? BusKind::kRegulated : BusKind::kLoad;
}

// Whether a printed value shows the float the program read: within half a unit of its last
// printed place (the report rounds the float's exact value).
bool shows(const Value& printed, real value, int decimals) {
  if (!printed)
    return true;  // asterisks tell nothing either way
  // NaN matches only NaN; the subtraction below would report a difference even between two of
  // them.
  if (std::isnan(*printed) || std::isnan(value))
    return std::isnan(*printed) && std::isnan(value);
  const double v = value;
  // With 4 decimals a printed 0.0123 stands for 0.01225 to 0.01235. The two tiny allowances keep a
  // value lying right on such an edge from failing by the rounding of this arithmetic.
  return std::abs(*printed - v) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + 1e-12;
}

// Refers to the echo's value rather than copying it, so the echo row must outlive the entry.
struct Shown {
  const Value& printed;
  real value;
  int decimals;
  const char* what;
};

std::optional<std::string> first_difference(const std::string& where, const Shown* begin,
                                            const Shown* end) {
  for (const Shown* v = begin; v != end; ++v) {
    // A missing printed value counts as shown, so the dereference in the message has a value. The
    // data file's number gets four more decimals, so that 0.0123 against 0.01236000 can be told
    // apart.
    if (!shows(v->printed, v->value, v->decimals))
      return where + "'s " + v->what + " is " + fixed(*v->printed, v->decimals) +
             " in the report and " + fixed(v->value, v->decimals + 4) + " in the data file";
  }
  return std::nullopt;
}

// The first difference between the echo and the network in storage, as read (MVA).
std::optional<std::string> difference(const Report& r, integer n) {
  // Both counts are compared first, because the loops below use the report's positions as indices
  // into storage.
  if (static_cast<std::size_t>(n) != r.buses.size())
    return "the data file has " + std::to_string(n) + " buses, the report " +
           std::to_string(r.buses.size());
  if (static_cast<std::size_t>(c7.inte) != r.lines.size())
    return "the data file has " + std::to_string(c7.inte) + " lines, the report " +
           std::to_string(r.lines.size());
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const EchoLine& e = r.lines[i];
    const auto l = static_cast<integer>(i + 1);
    const std::string name = "line " + std::to_string(l);
    if (e.from != c2.pl(l) || e.to != c2.ql(l))
      return name + " joins buses " + std::to_string(e.from) + " and " + std::to_string(e.to) +
             " in the report, " + std::to_string(c2.pl(l)) + " and " + std::to_string(c2.ql(l)) +
             " in the data file";
    const Shown values[] = {{e.r, c2a.zl(l).re, kImpedanceDecimals, "resistance"},
                            {e.x, c2a.zl(l).im, kImpedanceDecimals, "reactance"},
                            {e.g, c2a.ysh(l).re, kImpedanceDecimals, "shunt conductance"},
                            {e.b, c2a.ysh(l).im, kImpedanceDecimals, "shunt susceptance"}};
    if (auto d = first_difference(name, std::begin(values), std::end(values)))
      return d;
  }
  for (std::size_t i = 0; i < r.buses.size(); ++i) {
    const EchoBus& e = r.buses[i];
    const auto b = static_cast<integer>(i + 1);
    const std::string name = "bus " + std::to_string(b);
    // The raw type numbers are compared, not the kinds they map to: 1 against 3 is a difference
    // although both are load buses.
    if (e.type && *e.type != c12.itip(b))
      return name + " is of type " + std::to_string(*e.type) + " in the report and " +
             std::to_string(c12.itip(b)) + " in the data file";
    const Shown values[] = {
        {e.pg, c4.sg(b).re, kPowerDecimals, "active generation"},
        {e.qg, c4.sg(b).im, kPowerDecimals, "reactive generation"},
        {e.pd, c4.sc(b).re, kPowerDecimals, "active load"},
        {e.qd, c4.sc(b).im, kPowerDecimals, "reactive load"},
        {e.v_re, c5.vo(b).re, kInitialVoltageDecimals, "initial voltage (real part)"},
        {e.v_im, c5.vo(b).im, kInitialVoltageDecimals, "initial voltage (imaginary part)"}};
    if (auto d = first_difference(name, std::begin(values), std::end(values)))
      return d;
  }
  return std::nullopt;
}

// Widening a float to double is exact, so the copy keeps the very value the program holds.
std::complex<double> wide(const Complex& c) {
  return {static_cast<double>(c.re), static_cast<double>(c.im)};
}

}  // namespace

// Works through the program's global storage and empties it first, so nothing a caller still needs
// may be held there, and two calls must not overlap.
Result<DataFile, Failure> read_data_file(std::string_view text, const Report& report) {
  clear_storage();
  StringSource source(text);
  integer n = 0, icom = 0;
  real tol = 0;
  if (const std::optional<NetworkReadFailure> failure = read_network(source, n, tol, icom))
    return Failure{{0, "the program would refuse it: " + failure->reason}, kExportBadInput};
  if (const std::optional<std::string> d = difference(report, n))
    return Failure{{0, "it does not give the network of the report: " + *d}, kExportCaseMismatch};
  DataFile data;
  data.tolerance = tol;
  data.base_mva = c7.pbase;
  for (integer l = 1; l <= c7.inte; ++l)
    data.network.lines.push_back({c2.pl(l), c2.ql(l), wide(c2a.zl(l)), wide(c2a.ysh(l))});
  for (integer b = 1; b <= n; ++b) {
    // The program's own conversion to per unit, rounded as the sweeps see it.
    per_unit(b);
    // The net injection is generation less load, subtracted in double after widening, so that no
    // further float rounding enters.
    data.network.buses.push_back(
        {kind(c12.itip(b)), wide(c4.sg(b)) - wide(c4.sc(b)), wide(c5.vo(b))});
  }
  // The network now holds its own copies, so the storage can be emptied.
  clear_storage();
  return data;
}

Result<reference::Network, std::string> echo_network(const Report& r,
                                                     std::optional<double> base_mva) {
  if (r.buses.size() > static_cast<std::size_t>(kMaxBus))
    return "the report holds " + std::to_string(r.buses.size()) +
           " buses, more than the program's " + std::to_string(kMaxBus);
  // Written as "not greater than zero" so that NaN is refused along with zero and negative bases;
  // infinity needs the test of its own.
  if (!base_mva || !(*base_mva > 0) || !std::isfinite(*base_mva))
    return std::string("the report does not give its base power (give --case or --data)");
  const double base = *base_mva;
  reference::Network net;
  int slack = 0;
  for (const EchoBus& b : r.buses) {
    if (!b.type || !b.pg || !b.qg || !b.pd || !b.qd || !b.v_re || !b.v_im)
      return "bus " + std::to_string(b.number) + " of the echo is printed as asterisks";
    slack += *b.type == 0 ? 1 : 0;
    // Each part divided by the base on its own, whatever a build makes of complex / real.
    net.buses.push_back({kind(*b.type),
                         std::complex<double>((*b.pg - *b.pd) / base, (*b.qg - *b.qd) / base),
                         std::complex<double>(*b.v_re, *b.v_im)});
    // The echo prints two decimals, so an initial voltage whose parts are as small as 0.004
    // appears as zero and is refused too.
    if (net.buses.back().v0 == 0.0)
      return "bus " + std::to_string(b.number) + " has an initial voltage of zero";
  }
  if (slack != 1)
    return "the echo has " + std::to_string(slack) + " slack buses, not one";
  // The end numbers are not checked against the bus count here; the report reader has already
  // refused a line ending at an unlisted bus.
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const EchoLine& l = r.lines[i];
    if (!l.r || !l.x || !l.g || !l.b)
      return "line " + std::to_string(i + 1) + " of the echo is printed as asterisks";
    // An impedance of 0.00004 prints as 0.0000 and would leave the line without a finite series
    // admittance.
    if (l.from == l.to || (*l.r == 0 && *l.x == 0))
      return "line " + std::to_string(i + 1) +
             " joins a bus to itself or has no impedance at its printed digits";
    net.lines.push_back({l.from, l.to, {*l.r, *l.x}, {*l.g, *l.b}});
  }
  return net;
}

}  // namespace lf::exporter
