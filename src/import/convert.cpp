// The mapping of a read case onto the network model. Every check runs over every row before
// anything is built, so that one import names every row the model cannot express instead of
// the first one; the data network is built only when no check refused.

#include "import/convert.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <numbers>
#include <optional>

#include "input/list_reader.h"
#include "network/storage.h"
#include "tools/shown.h"

namespace lf::importer {

namespace {

// How a refusal or a note names a row: by matrix, row number as the user counts it, and the
// line of the file where the row begins, so that it can be found in an editor.
std::string row_name(const char* matrix, const Matrix& m, std::size_t r) {
  return std::string("mpc.") + matrix + " row " + std::to_string(r + 1) + " (line " +
         std::to_string(m.rows[r].line) + ")";
}

// The largest bus number read: 2^53, up to which a double holds every whole number, so that
// two numbers written apart are never one bus.
constexpr double kLargestBusNumber = 9007199254740992.0;

// A bus number as the case writes it: a positive whole number, at most kLargestBusNumber.
std::optional<long long> bus_number(const Number& n) {
  if (!(n.value >= 1 && n.value <= kLargestBusNumber) || n.value != std::floor(n.value))
    return std::nullopt;
  return static_cast<long long>(n.value);
}

// The largest magnitude the program's 32-bit reals hold, as the binary64 it is compared with.
constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());

// The program reads every real as a 32-bit float: a larger magnitude would become infinite.
bool representable(const Row& row, std::initializer_list<int> columns) {
  for (int c : columns) {
    if (!(std::abs(row.cells[static_cast<std::size_t>(c)].value) <= kFloatMax))
      return false;
  }
  return true;
}

// Whether the program reads `text` as zero: it rounds every real to a 32-bit float, so a value
// as small as 1e-50 is zero there and would be refused where the program needs a nonzero one.
bool reads_as_zero(std::string_view text) {
  const std::optional<real> value = parse_real_text(text);
  return value && *value == 0;
}

// Row numbers as the user counts them, from 1: "2, 3, 4"; past kListedItems, a count.
std::string joined(const std::vector<std::size_t>& rows) {
  std::string s;
  for (std::size_t k = 0; k < rows.size() && k < kListedItems; ++k)
    s += (s.empty() ? "" : ", ") + std::to_string(rows[k] + 1);
  if (rows.size() > kListedItems)
    s += " and " + std::to_string(rows.size() - kListedItems) + " more";
  return s;
}

// One pass over the case. Each check adds its refusals and notes and fills the maps that the
// checks after it and build() use: the bus index first, then the generators and branches that
// name its buses, then the paths between them.
class Mapper {
 public:
  Mapper(const CaseData& data, const Options& options, Conversion& out)
      : data_(data), options_(options), out_(out) {}

  void run() {
    check_capacity();
    check_three_phase();
    note_statements();
    check_base();
    check_buses();
    check_generators();
    check_branches();
    check_connected();
    check_dclines();
    if (out_.refusals.empty())
      check_written();
    if (out_.refusals.empty())
      build();
    if (more_row_notes_ > 0)
      out_.notes.push_back("and " + std::to_string(more_row_notes_) +
                           " more rows skipped, summed or reinterpreted");
  }

 private:
  struct Line {
    std::size_t row, from, to;  // branch row and the bus rows of its ends
  };

  const CaseData& data_;
  const Options& options_;
  Conversion& out_;
  std::map<long long, std::size_t> index_;          // case bus number -> bus row
  std::vector<std::size_t> refs_;                   // bus rows of type 3
  std::vector<std::vector<std::size_t>> gens_;      // per bus row, its in-service generator rows
  std::vector<Line> lines_;                         // in-service branches that fit the model
  std::vector<std::vector<std::size_t>> links_;     // per bus row, the bus rows of its branches
  std::size_t row_notes_ = 0, more_row_notes_ = 0;  // notes of rows made, and those not kept

  // The buses a branch or generator may name are all in the kept rows of mpc.bus.
  bool buses_whole() const { return data_.bus.dropped_rows == 0; }
  // Facts about the whole network (its reference bus, its paths) hold only when every bus and
  // branch row was kept: rows past them are counted, not read.
  bool network_whole() const { return buses_whole() && data_.branch.dropped_rows == 0; }

  // The kind lets refusal_lines count, by kind, the refusals it does not list.
  void refuse(const char* kind, std::string message) {
    out_.refusals.push_back(std::move(message));
    out_.refusal_kinds.emplace_back(kind);
  }
  // The notes of rows: a case of a thousand rows out of service gives a few lines and a count.
  void note(std::string message) {
    if (row_notes_++ < kListedItems)
      out_.notes.push_back(std::move(message));
    else
      ++more_row_notes_;
  }

  const Number& cell(const Matrix& m, std::size_t r, int c) const {
    return m.rows[r].cells[static_cast<std::size_t>(c)];
  }
  // A cell's text as a message quotes it.
  std::string said(const Matrix& m, std::size_t r, int c) const {
    return clipped(cell(m, r, c).text);
  }

  // The capacity comes first: past it, every other refusal is beside the point.
  void check_capacity() {
    const std::size_t buses = data_.bus.row_count();
    std::size_t in_service = data_.branch.dropped_rows;  // rows not kept are not looked at
    for (const Row& row : data_.branch.rows)
      in_service += row.cells[kBrStatus].value != 0;
    const std::string unchecked =
        data_.bus.dropped_rows + data_.branch.dropped_rows + data_.gen.dropped_rows > 0
            ? " (rows of a matrix after its first " + std::to_string(kKeptRows) +
                  " are not checked)"
            : std::string();
    if (buses > kMaxBus) {
      refuse("capacity", "the case has " + std::to_string(buses) +
                             " buses; the program holds at most " + std::to_string(kMaxBus) +
                             unchecked);
    } else if (in_service > kMaxLine) {
      refuse("capacity",
             "the case has " + std::to_string(in_service) +
                 (data_.branch.dropped_rows > 0 ? " branches" : " in-service branches") +
                 "; the program holds at most " + std::to_string(kMaxLine) + unchecked);
    } else if (data_.gen.dropped_rows > 0) {
      refuse("capacity", "the case has " + std::to_string(data_.gen.row_count()) +
                             " generators, more than the importer reads" + unchecked);
    }
  }

  // A three-phase element has no place in the program's single-phase network: importing the
  // rest alone would solve another network.
  void check_three_phase() {
    struct Words {
      const char* field;
      const char* one;
      const char* many;
    };
    static constexpr Words kWords[] = {
        {"bus3p", "bus", "buses"},
        {"line3p", "line", "lines"},
        {"xfmr3p", "transformer", "transformers"},
        {"shunt3p", "shunt", "shunts"},
        {"load3p", "load", "loads"},
        {"gen3p", "generator", "generators"},
        {"buslink", "bus link", "bus links"},
    };
    for (const ThreePhaseField& f : data_.three_phase) {
      std::string what = "elements";
      for (const Words& w : kWords) {
        if (f.name == w.field)
          what = f.rows == 1 ? w.one : w.many;
      }
      refuse("three-phase", "mpc." + f.name + " (line " + std::to_string(f.line) +
                                "): " + std::to_string(f.rows) + " three-phase " + what +
                                "; the program has no three-phase elements");
    }
  }

  // What the reader evaluated and dropped, first in the summary's account; each line bounds
  // its own list, so these are no row notes.
  void note_statements() {
    const Evaluated& e = data_.evaluated;
    if (e.statements > 0) {
      std::string text = "evaluated " + std::to_string(e.statements) +
                         (e.statements == 1 ? " statement" : " statements");
      for (std::size_t k = 0; k < e.descriptions.size(); ++k)
        text += (k == 0 ? ": " : "; ") + e.descriptions[k];
      if (e.more_descriptions > 0)
        text += "; and " + std::to_string(e.more_descriptions) + " more column updates";
      out_.notes.push_back(text);
    }
    if (e.computed_cells > 0)
      out_.notes.push_back("computed " + std::to_string(e.computed_cells) +
                           (e.computed_cells == 1 ? " matrix cell written as an expression"
                                                  : " matrix cells written as expressions"));
    auto list = [this](const char* what, const std::vector<std::string>& fields, std::size_t more) {
      if (fields.empty())
        return;
      std::string text = what;
      for (std::size_t k = 0; k < fields.size(); ++k)
        text += (k == 0 ? " " : ", ") + fields[k];
      if (more > 0)
        text += " and " + std::to_string(more) + " more";
      out_.notes.push_back(text);
    };
    list("dropped, holding no element of the network:", data_.dropped, data_.more_dropped);
    list("dropped, unknown to the importer:", data_.unknown, data_.more_unknown);
  }

  // A DC line in service carries power the model has no element for: without it the voltages
  // would be those of another network.
  void check_dclines() {
    const Matrix& dc = data_.dcline;
    for (std::size_t r = 0; r < dc.rows.size(); ++r) {
      const std::string ends = said(dc, r, kDcFBus) + " to bus " + said(dc, r, kDcTBus);
      // Out of service, it changes nothing, but it is dropped with a word as a branch is.
      if (cell(dc, r, kDcStatus).value == 0) {
        note("skipped " + row_name("dcline", dc, r) + ", DC line from bus " + ends +
             ": out of service");
        continue;
      }
      refuse("dc line", row_name("dcline", dc, r) + ": an in-service DC line from bus " + ends +
                            "; the program has no DC lines");
    }
    if (dc.dropped_rows > 0)
      refuse("dc line", "mpc.dcline (line " + std::to_string(dc.line) +
                            "): " + std::to_string(dc.dropped_rows) + " more rows not checked");
  }

  void check_base() {
    const Number& base = data_.base_mva;
    if (!(base.value > 0 && base.value <= kFloatMax) || reads_as_zero(base.text)) {
      refuse("base power", "mpc.baseMVA (line " + std::to_string(data_.base_mva_line) +
                               "): the base power " + clipped(base.text) +
                               " is not a positive number within single precision");
    }
  }

  void check_buses() {
    const Matrix& bus = data_.bus;
    gens_.assign(bus.rows.size(), {});
    links_.assign(bus.rows.size(), {});
    if (bus.rows.empty())
      refuse("bus rows", "mpc.bus (line " + std::to_string(bus.line) + ") has no rows");
    for (std::size_t r = 0; r < bus.rows.size(); ++r) {
      const std::string name = row_name("bus", bus, r);
      // A row whose number cannot be indexed is refused for that alone: the checks after it
      // would name a bus no other row can reach.
      const std::optional<long long> number = bus_number(cell(bus, r, kBusI));
      if (!number) {
        const double value = cell(bus, r, kBusI).value;
        refuse("bus number",
               name + ": bus number " + said(bus, r, kBusI) +
                   (value > kLargestBusNumber && value == std::floor(value)
                        ? " is beyond 9007199254740992 (2^53), the largest the importer reads"
                        : " is not a positive whole number"));
        continue;
      }
      const auto [it, fresh] = index_.emplace(*number, r);
      if (!fresh) {
        refuse("duplicate bus", name + ": bus number " + std::to_string(*number) +
                                    " is already used by " + row_name("bus", bus, it->second));
        continue;
      }
      // The type column is compared as a number: "3.0" and "3" are the same reference bus.
      const double type = cell(bus, r, kBusType).value;
      if (type == 4) {
        refuse("isolated bus", name + ": bus " + std::to_string(*number) + " is isolated (type 4)");
      } else if (type == 3) {
        refs_.push_back(r);
      } else if (type != 1 && type != 2) {
        refuse("bus type", name + ": bus type " + said(bus, r, kBusType) + " is not 1, 2, 3 or 4");
      }
      // The program's buses carry no admittance to ground: dropping one would change every
      // voltage, so a shunt is refused, not ignored.
      if (cell(bus, r, kGs).value != 0 || cell(bus, r, kBs).value != 0) {
        refuse("bus shunt", name + ": bus " + std::to_string(*number) + " has a shunt (Gs " +
                                said(bus, r, kGs) + ", Bs " + said(bus, r, kBs) +
                                "); the program has no bus shunts");
      }
      if (!representable(bus.rows[r], {kPd, kQd, kVm, kVa}))
        refuse("value range",
               name + ": Pd, Qd, Vm and Va must be finite numbers within single precision");
    }
    if (!bus.rows.empty() && refs_.empty() && buses_whole())
      refuse("reference bus",
             "mpc.bus (line " + std::to_string(bus.line) + "): no reference bus (type 3)");
    for (std::size_t k = 1; k < refs_.size(); ++k) {
      refuse("reference bus", row_name("bus", bus, refs_[k]) +
                                  ": a second reference bus (type 3); the first is " +
                                  row_name("bus", bus, refs_[0]));
    }
  }

  // The bus row of a bus number given in another matrix.
  std::optional<std::size_t> find_bus(const Number& n) const {
    const std::optional<long long> number = bus_number(n);
    if (!number)
      return std::nullopt;
    const auto it = index_.find(*number);
    if (it == index_.end())
      return std::nullopt;
    return it->second;
  }

  void check_generators() {
    const Matrix& gen = data_.gen;
    std::string limited;  // in-service generators with a finite Qmax or Qmin, the first few
    std::size_t limited_rows = 0;
    for (std::size_t r = 0; r < gen.rows.size(); ++r) {
      const std::string name = row_name("gen", gen, r);
      const std::optional<std::size_t> at = find_bus(cell(gen, r, kGenBus));
      if (!at) {
        // With bus rows left unread, a bus not found may well be in them: say nothing that
        // could be false; the capacity refusal already ends the import.
        if (!buses_whole())
          continue;
        refuse("missing bus", name + ": generator at bus " + said(gen, r, kGenBus) +
                                  ", which mpc.bus does not hold");
        continue;
      }
      // Out of service is decided before the values are looked at: a placeholder (NaN, 1e99)
      // in a generator that takes no part must not refuse the case.
      if (!(cell(gen, r, kGenStatus).value > 0)) {
        note("skipped " + name + ", generator at bus " + said(gen, r, kGenBus) +
             ": out of service");
        continue;
      }
      if (!representable(gen.rows[r], {kPg, kQg, kVg})) {
        refuse("value range",
               name + ": Pg, Qg and Vg must be finite numbers within single precision");
        continue;
      }
      gens_[*at].push_back(r);
      if (std::isfinite(cell(gen, r, kQmax).value) || std::isfinite(cell(gen, r, kQmin).value)) {
        if (limited_rows++ < kListedItems)
          limited += (limited.empty() ? "" : ", ") + std::to_string(r + 1) + " (bus " +
                     said(gen, r, kGenBus) + ")";
      }
    }
    // The program holds a regulated bus at its voltage whatever reactive power that takes. One
    // line that bounds its own list, so no row note.
    if (limited_rows > 0) {
      if (limited_rows > kListedItems)
        limited += " and " + std::to_string(limited_rows - kListedItems) + " more";
      out_.notes.push_back(
          "generators' reactive limits are not enforced; finite Qmax or Qmin "
          "at mpc.gen " +
          std::string(limited_rows == 1 ? "row " : "rows ") + limited);
    }
  }

  void check_branches() {
    const Matrix& branch = data_.branch;
    for (std::size_t r = 0; r < branch.rows.size(); ++r) {
      const std::string name = row_name("branch", branch, r);
      const std::string ends = said(branch, r, kFBus) + "-" + said(branch, r, kTBus);
      // As for generators: an out-of-service branch is skipped before any of its values is
      // checked, and it joins no buses.
      if (cell(branch, r, kBrStatus).value == 0) {
        note("skipped " + name + ", branch " + ends + ": out of service");
        continue;
      }
      const std::optional<std::size_t> from = find_bus(cell(branch, r, kFBus));
      const std::optional<std::size_t> to = find_bus(cell(branch, r, kTBus));
      bool fits = true;
      auto reject = [&](const char* kind, const std::string& why) {
        refuse(kind, name + ", branch " + ends + ": " + why);
        fits = false;
      };
      if (!from || !to) {
        if (buses_whole())
          reject("missing bus", "an end bus that mpc.bus does not hold");
        continue;
      }
      // A branch refused for what it is still joins its buses: the refusal names the cause.
      links_[*from].push_back(*to);
      links_[*to].push_back(*from);
      if (*from == *to)
        reject("same-bus branch", "both ends at the same bus");
      // The case format writes 0 for "no transformer"; a ratio of exactly 1 is the same line.
      const double tap = cell(branch, r, kTap).value;
      if (tap != 0 && tap != 1) {
        reject("tap ratio", "tap ratio " + said(branch, r, kTap) +
                                "; the program has no off-nominal transformers");
      }
      if (cell(branch, r, kShift).value != 0) {
        reject("phase shift",
               "phase shift " + said(branch, r, kShift) + "; the program has no phase shifters");
      }
      if (!representable(branch.rows[r], {kBrR, kBrX, kBrB})) {
        reject("value range", "r, x and b must be finite numbers within single precision");
      } else if (reads_as_zero(cell(branch, r, kBrR).text) &&  // as the program will read them
                 reads_as_zero(cell(branch, r, kBrX).text)) {
        reject("zero impedance", "r = x = 0; the program needs a nonzero series impedance");
      }
      if (!fits)
        continue;
      // The program holds z in single precision: across a tiny impedance the voltage drop is
      // lost in the rounding of the bus voltages, and so is the flow computed from it.
      const double z = std::hypot(cell(branch, r, kBrR).value, cell(branch, r, kBrX).value);
      if (z < kTinyImpedance) {
        char magnitude[32];
        static_cast<void>(std::snprintf(magnitude, sizeof magnitude, "%.3g", z));  // fits
        note(name + ", branch " + ends + ": series impedance |z| = " + magnitude +
             " pu, below the 1e-06 pu that single precision resolves; its flows will be "
             "inaccurate");
      }
      lines_.push_back({r, *from, *to});
    }
    // No branch is no refusal: a lone bus needs no line, and the buses that do are named as
    // not connected.
  }

  // Breadth first from the reference bus over every in-service branch that names two known
  // buses, refused ones included: a bus the program could not reach would keep its start
  // voltage whatever the sweeps do. Without one reference bus there is nowhere to start,
  // and that is refused already; nor without every row, since a path may run through the rows
  // not kept.
  void check_connected() {
    if (refs_.size() != 1 || !network_whole())
      return;
    std::vector<bool> reached(data_.bus.rows.size(), false);
    std::deque<std::size_t> queue{refs_[0]};
    reached[refs_[0]] = true;
    while (!queue.empty()) {
      const std::size_t b = queue.front();
      queue.pop_front();
      for (std::size_t next : links_[b]) {
        if (!reached[next]) {
          reached[next] = true;
          queue.push_back(next);
        }
      }
    }
    // In bus-number order, so that the refusals read as a list of buses; an isolated bus
    // (type 4) has its own refusal.
    for (const auto& [number, r] : index_) {
      if (!reached[r] && cell(data_.bus, r, kBusType).value != 4) {
        refuse("not connected", row_name("bus", data_.bus, r) + ": bus " + std::to_string(number) +
                                    " is not connected to the reference bus");
      }
    }
  }

  // What the data network would hold, checked before it is built: the values computed from
  // several cells (a bus's summed generation, its initial voltage) are refused here on the
  // texts the data file would carry. It runs once the checks before it passed, since it reads
  // the index and generator lists they make whole.
  void check_written() {
    const Matrix& bus = data_.bus;
    for (std::size_t r = 0; r < bus.rows.size(); ++r) {
      const std::vector<std::size_t>& g = gens_[r];
      if (g.size() > 1) {
        const Generation sum = generation(r);
        if (!(std::abs(sum.p) <= kFloatMax && std::abs(sum.q) <= kFloatMax)) {
          refuse("value range", row_name("bus", bus, r) +
                                    ": the generation summed from mpc.gen rows " + joined(g) +
                                    " is beyond single precision");
        }
      }
      const int itip = bus_kind(r);
      const Number& magnitude = held_magnitude(r, itip);
      const Voltage v = initial_voltage(r, itip, magnitude);
      // Checked on the texts written: what matters is what the program will read, and it reads
      // a tiny magnitude as zero, where it would divide by the voltage.
      if (reads_as_zero(v.re) && reads_as_zero(v.im)) {
        refuse("initial voltage", row_name("bus", bus, r) + ": bus " +
                                      std::to_string(*bus_number(cell(bus, r, kBusI))) +
                                      " starts at voltage magnitude " + clipped(magnitude.text) +
                                      "; the program needs a nonzero initial voltage");
      }
    }
  }

  // A bus's kind in the data file: 0 reference, 2 regulated, 1 load. A regulated bus holds its
  // voltage by its generator's reactive power: without one in service nothing holds it, so it
  // is a load bus.
  int bus_kind(std::size_t r) const {
    const double type = cell(data_.bus, r, kBusType).value;
    if (type == 3)
      return 0;
    return type == 2 && !gens_[r].empty() ? 2 : 1;
  }

  // A generator bus holds the voltage its generators set; the first one speaks for all.
  const Number& held_magnitude(std::size_t r, int itip) const {
    const std::vector<std::size_t>& g = gens_[r];
    if (itip != 1 && !g.empty())
      return cell(data_.gen, g[0], kVg);
    return cell(data_.bus, r, kVm);
  }

  // The shortest text of a value the mapping computed, kept with the network.
  std::string_view computed(double value) { return out_.network.texts.keep(shortest_text(value)); }

  struct Voltage {
    std::string_view re, im;
  };
  // Va is in degrees. An angle of exactly 0 keeps the magnitude's text, as at most buses of a
  // published case and at every bus under --flat.
  Voltage initial_voltage(std::size_t r, int itip, const Number& magnitude) {
    const double angle = options_.flat ? 0 : cell(data_.bus, r, kVa).value;
    if (options_.flat && itip == 1)
      return {"1", "0"};
    if (angle == 0)
      return {magnitude.text, "0"};
    const double rad = angle * std::numbers::pi / 180.0;
    return {computed(magnitude.value * std::cos(rad)), computed(magnitude.value * std::sin(rad))};
  }

  struct Generation {
    double p = 0, q = 0;
  };
  // Summed in row order from 0, one rounding per term, as a sum over the rows computes it.
  Generation generation(std::size_t r) const {
    Generation sum;
    for (std::size_t k : gens_[r]) {
      sum.p += cell(data_.gen, k, kPg).value;
      sum.q += cell(data_.gen, k, kQg).value;
    }
    return sum;
  }

  // The data network, bus rows in the case's order (the data file's bus i is the case's row i),
  // branches in theirs. Texts pass through where a value is the case's own; computed values
  // are the shortest text of their binary64 result.
  void build() {
    DataNetwork& net = out_.network;
    net.tol = net.texts.keep(options_.tol);
    net.pbase = data_.base_mva.text;
    net.icom = static_cast<int>(refs_[0]) + 1;
    for (std::size_t r = 0; r < data_.bus.rows.size(); ++r)
      net.buses.push_back(build_bus(r));
    const Matrix& branch = data_.branch;
    for (const auto& [r, from, to] : lines_) {
      DataLine l;
      l.pl = static_cast<int>(from) + 1;
      l.ql = static_cast<int>(to) + 1;
      l.r = cell(branch, r, kBrR).text;
      l.x = cell(branch, r, kBrX).text;
      // The case gives the total line charging b; the program puts ysh at each end.
      l.b_half = computed(cell(branch, r, kBrB).value / 2);
      net.lines.push_back(std::move(l));
    }
  }

  // One bus of the data network, with the notes on what its row became.
  DataBus build_bus(std::size_t r) {
    const Matrix& bus = data_.bus;
    const Matrix& gen = data_.gen;
    DataBus b;
    b.case_bus = *bus_number(cell(bus, r, kBusI));
    const std::string which =
        "bus " + std::to_string(r + 1) + " (case bus " + std::to_string(b.case_bus) + ")";
    const double type = cell(bus, r, kBusType).value;
    const std::vector<std::size_t>& g = gens_[r];
    b.itip = bus_kind(r);
    if (type == 2 && g.empty())
      note(which + ": type 2 without an in-service generator, written as a load bus");
    if (type == 3 && g.empty())
      note(which + ": reference bus without an in-service generator; voltage from Vm");
    if (type == 1 && !g.empty())
      note(which + ": load bus (type 1) with the generation of mpc.gen " +
           (g.size() == 1 ? "row " : "rows ") + joined(g) + "; its voltage is not held at Vg");
    // A limit that is not finite is no limit: its side of the sum is open.
    for (std::size_t k : g) {
      const double qmax = cell(gen, k, kQmax).value, qmin = cell(gen, k, kQmin).value;
      b.qmax += std::isfinite(qmax) ? qmax : std::numeric_limits<double>::infinity();
      b.qmin += std::isfinite(qmin) ? qmin : -std::numeric_limits<double>::infinity();
    }
    b.generators = g.size();
    b.pd = cell(bus, r, kPd).text;
    b.qd = cell(bus, r, kQd).text;
    if (g.empty()) {
      b.pg = "0";
      b.qg = "0";
    } else if (g.size() == 1) {  // one generator: its text, unchanged
      b.pg = cell(gen, g[0], kPg).text;
      b.qg = cell(gen, g[0], kQg).text;
    } else {
      const Generation sum = generation(r);
      b.pg = computed(sum.p);
      b.qg = computed(sum.q);
      note("summed " + which + ": generation of mpc.gen rows " + joined(g));
    }
    const Number& magnitude = held_magnitude(r, b.itip);
    if (&magnitude != &cell(bus, r, kVm)) {
      for (std::size_t k : g) {
        if (cell(gen, k, kVg).value != magnitude.value) {
          note(which + ": its generators set different Vg; mpc.gen row " +
               std::to_string(g[0] + 1) + " gives " + clipped(magnitude.text));
          break;
        }
      }
    }
    const Voltage v = initial_voltage(r, b.itip, magnitude);
    b.vre = v.re;
    b.vim = v.im;
    return b;
  }
};

}  // namespace

Conversion convert(const CaseData& data, const Options& options) {
  Conversion out;
  Mapper(data, options, out).run();
  return out;
}

}  // namespace lf::importer
