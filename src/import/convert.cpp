#include "import/convert.h"

#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <numbers>
#include <optional>

#include "input/list_reader.h"
#include "network/storage.h"

namespace lf::importer {

namespace {

std::string row_name(const char* matrix, const Matrix& m, std::size_t r) {
  return std::string("mpc.") + matrix + " row " + std::to_string(r + 1) + " (line " +
         std::to_string(m.rows[r].line) + ")";
}

// A bus number as the case writes it: a positive whole number.
std::optional<long long> bus_number(const Number& n) {
  if (!(n.value >= 1 && n.value <= 1e15) || n.value != std::floor(n.value))
    return std::nullopt;
  return static_cast<long long>(n.value);
}

// The program reads every real as a 32-bit float: a larger magnitude would become infinite.
bool representable(const Row& row, std::initializer_list<int> columns) {
  for (int c : columns) {
    if (!(std::abs(row.cells[static_cast<std::size_t>(c)].value) <=
          std::numeric_limits<float>::max()))
      return false;
  }
  return true;
}

// Whether the program reads `text` as zero: it rounds every real to a 32-bit float, so a value
// as small as 1e-50 is zero there and would be refused where the program needs a nonzero one.
bool reads_as_zero(const std::string& text) {
  const std::optional<real> value = parse_real_text(text);
  return value && *value == 0;
}

std::string joined(const std::vector<std::size_t>& rows) {
  std::string s;
  for (std::size_t r : rows)
    s += (s.empty() ? "" : ", ") + std::to_string(r + 1);
  return s;
}

class Mapper {
 public:
  Mapper(const CaseData& data, const Options& options, Conversion& out)
      : data_(data), options_(options), out_(out) {}

  void run() {
    check_base();
    check_buses();
    check_generators();
    check_branches();
    check_connected();
    if (out_.refusals.empty())
      build();
  }

 private:
  struct Line {
    std::size_t row, from, to;  // branch row and the bus rows of its ends
  };

  const CaseData& data_;
  const Options& options_;
  Conversion& out_;
  std::map<long long, std::size_t> index_;       // case bus number -> bus row
  std::vector<std::size_t> refs_;                // bus rows of type 3
  std::vector<std::vector<std::size_t>> gens_;   // per bus row, its in-service generator rows
  std::vector<Line> lines_;                      // in-service branches that fit the model
  std::vector<std::vector<std::size_t>> links_;  // per bus row, the bus rows of its branches

  void refuse(std::string message) { out_.refusals.push_back(std::move(message)); }
  void note(std::string message) { out_.notes.push_back(std::move(message)); }

  const Number& cell(const Matrix& m, std::size_t r, int c) const {
    return m.rows[r].cells[static_cast<std::size_t>(c)];
  }

  void check_base() {
    const Number& base = data_.base_mva;
    if (!(base.value > 0 && base.value <= std::numeric_limits<float>::max()) ||
        reads_as_zero(base.text)) {
      refuse("mpc.baseMVA (line " + std::to_string(data_.base_mva_line) + "): the base power " +
             base.text + " is not a positive number within single precision");
    }
  }

  void check_buses() {
    const Matrix& bus = data_.bus;
    gens_.assign(bus.rows.size(), {});
    links_.assign(bus.rows.size(), {});
    if (bus.rows.empty())
      refuse("mpc.bus (line " + std::to_string(bus.line) + ") has no rows");
    for (std::size_t r = 0; r < bus.rows.size(); ++r) {
      const std::string name = row_name("bus", bus, r);
      if (r == kMaxBus)
        refuse(name + ": more than " + std::to_string(kMaxBus) +
               " buses, the capacity of the program");
      const std::optional<long long> number = bus_number(cell(bus, r, kBusI));
      if (!number) {
        refuse(name + ": bus number " + cell(bus, r, kBusI).text +
               " is not a positive whole number");
        continue;
      }
      const auto [it, fresh] = index_.emplace(*number, r);
      if (!fresh) {
        refuse(name + ": bus number " + std::to_string(*number) + " is already used by " +
               row_name("bus", bus, it->second));
        continue;
      }
      const double type = cell(bus, r, kBusType).value;
      if (type == 4) {
        refuse(name + ": bus " + std::to_string(*number) + " is isolated (type 4)");
      } else if (type == 3) {
        refs_.push_back(r);
      } else if (type != 1 && type != 2) {
        refuse(name + ": bus type " + cell(bus, r, kBusType).text + " is not 1, 2, 3 or 4");
      }
      if (cell(bus, r, kGs).value != 0 || cell(bus, r, kBs).value != 0) {
        refuse(name + ": bus " + std::to_string(*number) + " has a shunt (Gs " +
               cell(bus, r, kGs).text + ", Bs " + cell(bus, r, kBs).text +
               "); the program has no bus shunts");
      }
      if (!representable(bus.rows[r], {kPd, kQd, kVm, kVa}))
        refuse(name + ": Pd, Qd, Vm and Va must be finite numbers within single precision");
    }
    if (!bus.rows.empty() && refs_.empty())
      refuse("mpc.bus (line " + std::to_string(bus.line) + "): no reference bus (type 3)");
    for (std::size_t k = 1; k < refs_.size(); ++k) {
      refuse(row_name("bus", bus, refs_[k]) + ": a second reference bus (type 3); the first is " +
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
    for (std::size_t r = 0; r < gen.rows.size(); ++r) {
      const std::string name = row_name("gen", gen, r);
      const std::optional<std::size_t> at = find_bus(cell(gen, r, kGenBus));
      if (!at) {
        refuse(name + ": generator at bus " + cell(gen, r, kGenBus).text +
               ", which mpc.bus does not hold");
        continue;
      }
      if (!(cell(gen, r, kGenStatus).value > 0)) {
        note("skipped " + name + ", generator at bus " + cell(gen, r, kGenBus).text +
             ": out of service");
        continue;
      }
      if (!representable(gen.rows[r], {kPg, kQg, kVg})) {
        refuse(name + ": Pg, Qg and Vg must be finite numbers within single precision");
        continue;
      }
      gens_[*at].push_back(r);
    }
  }

  void check_branches() {
    const Matrix& branch = data_.branch;
    std::size_t in_service = 0;
    for (std::size_t r = 0; r < branch.rows.size(); ++r) {
      const std::string name = row_name("branch", branch, r);
      const std::string ends = cell(branch, r, kFBus).text + "-" + cell(branch, r, kTBus).text;
      if (cell(branch, r, kBrStatus).value == 0) {
        note("skipped " + name + ", branch " + ends + ": out of service");
        continue;
      }
      if (++in_service == kMaxLine + 1)
        refuse(name + ": more than " + std::to_string(kMaxLine) +
               " in-service branches, the capacity of the program");
      const std::optional<std::size_t> from = find_bus(cell(branch, r, kFBus));
      const std::optional<std::size_t> to = find_bus(cell(branch, r, kTBus));
      bool fits = true;
      auto reject = [&](const std::string& why) {
        refuse(name + ", branch " + ends + ": " + why);
        fits = false;
      };
      if (!from || !to) {
        reject("an end bus that mpc.bus does not hold");
        continue;
      }
      // A branch refused for what it is still joins its buses: the refusal names the cause.
      links_[*from].push_back(*to);
      links_[*to].push_back(*from);
      if (*from == *to)
        reject("both ends at the same bus");
      const double tap = cell(branch, r, kTap).value;
      if (tap != 0 && tap != 1) {
        reject("tap ratio " + cell(branch, r, kTap).text +
               "; the program has no off-nominal transformers");
      }
      if (cell(branch, r, kShift).value != 0) {
        reject("phase shift " + cell(branch, r, kShift).text +
               "; the program has no phase shifters");
      }
      if (!representable(branch.rows[r], {kBrR, kBrX, kBrB})) {
        reject("r, x and b must be finite numbers within single precision");
      } else if (reads_as_zero(cell(branch, r, kBrR).text) &&
                 reads_as_zero(cell(branch, r, kBrX).text)) {
        reject("r = x = 0; the program needs a nonzero series impedance");
      }
      if (!fits)
        continue;
      lines_.push_back({r, *from, *to});
    }
    if (in_service == 0) {
      refuse("mpc.branch (line " + std::to_string(branch.line) +
             "): no in-service branch; the program needs at least one line");
    }
  }

  void check_connected() {
    if (refs_.size() != 1)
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
    for (const auto& [number, r] : index_) {
      if (!reached[r] && cell(data_.bus, r, kBusType).value != 4) {
        refuse(row_name("bus", data_.bus, r) + ": bus " + std::to_string(number) +
               " is not connected to the reference bus");
      }
    }
  }

  void build() {
    const Matrix& bus = data_.bus;
    const Matrix& gen = data_.gen;
    DataNetwork& net = out_.network;
    net.tol = options_.tol;
    net.pbase = data_.base_mva.text;
    net.icom = static_cast<int>(refs_[0]) + 1;
    for (std::size_t r = 0; r < bus.rows.size(); ++r) {
      DataBus b;
      b.case_bus = *bus_number(cell(bus, r, kBusI));
      const std::string which =
          "bus " + std::to_string(r + 1) + " (case bus " + std::to_string(b.case_bus) + ")";
      const double type = cell(bus, r, kBusType).value;
      const std::vector<std::size_t>& g = gens_[r];
      b.itip = type == 3 ? 0 : type == 2 ? 2 : 1;
      if (type == 2 && g.empty()) {
        b.itip = 1;
        note(which + ": type 2 without an in-service generator, written as a load bus");
      }
      if (type == 3 && g.empty())
        note(which + ": reference bus without an in-service generator; voltage from Vm");
      b.pd = cell(bus, r, kPd).text;
      b.qd = cell(bus, r, kQd).text;
      if (g.empty()) {
        b.pg = "0";
        b.qg = "0";
      } else if (g.size() == 1) {
        b.pg = cell(gen, g[0], kPg).text;
        b.qg = cell(gen, g[0], kQg).text;
      } else {
        double pg = 0, qg = 0;
        for (std::size_t k : g) {
          pg += cell(gen, k, kPg).value;
          qg += cell(gen, k, kQg).value;
        }
        b.pg = shortest_text(pg);
        b.qg = shortest_text(qg);
        note("summed " + which + ": generation of mpc.gen rows " + joined(g));
        if (!(std::abs(pg) <= std::numeric_limits<float>::max() &&
              std::abs(qg) <= std::numeric_limits<float>::max())) {
          refuse(row_name("bus", bus, r) + ": the generation summed from mpc.gen rows " +
                 joined(g) + " is beyond single precision");
        }
      }
      // A generator bus holds the voltage its generators set; the first one speaks for all.
      const Number* magnitude = &cell(bus, r, kVm);
      if (b.itip != 1 && !g.empty()) {
        magnitude = &cell(gen, g[0], kVg);
        for (std::size_t k : g) {
          if (cell(gen, k, kVg).value != magnitude->value) {
            note(which + ": its generators set different Vg; mpc.gen row " +
                 std::to_string(g[0] + 1) + " gives " + magnitude->text);
            break;
          }
        }
      }
      const double angle = options_.flat ? 0 : cell(bus, r, kVa).value;
      if (options_.flat && b.itip == 1) {
        b.vre = "1";
        b.vim = "0";
      } else if (angle == 0) {
        b.vre = magnitude->text;
        b.vim = "0";
      } else {
        const double rad = angle * std::numbers::pi / 180.0;
        b.vre = shortest_text(magnitude->value * std::cos(rad));
        b.vim = shortest_text(magnitude->value * std::sin(rad));
      }
      if (reads_as_zero(b.vre) && reads_as_zero(b.vim)) {
        refuse(row_name("bus", bus, r) + ": bus " + std::to_string(b.case_bus) +
               " starts at voltage magnitude " + magnitude->text +
               "; the program needs a nonzero initial voltage");
      }
      net.buses.push_back(std::move(b));
    }
    const Matrix& branch = data_.branch;
    for (const auto& [r, from, to] : lines_) {
      DataLine l;
      l.pl = static_cast<int>(from) + 1;
      l.ql = static_cast<int>(to) + 1;
      l.r = cell(branch, r, kBrR).text;
      l.x = cell(branch, r, kBrX).text;
      l.b_half = shortest_text(cell(branch, r, kBrB).value / 2);
      net.lines.push_back(std::move(l));
    }
  }
};

}  // namespace

std::string shortest_text(double value) {
  if (value == 0)
    return "0";
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

Conversion convert(const CaseData& data, const Options& options) {
  Conversion out;
  Mapper(data, options, out).run();
  return out;
}

}  // namespace lf::importer
