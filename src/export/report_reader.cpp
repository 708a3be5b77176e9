#include "export/report_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "files/shown.h"

namespace lf::exporter {

namespace {

struct TextLine {
  int number = 0;
  std::string_view text;  ///< without its line end and without trailing blanks
  bool has_end = true;    ///< false for a last line without a line end
};

const std::string kPrompt = "To resume execution, type go.  Other input will terminate the job.";

std::string repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}
std::string blanks(int n) {
  return repeat(' ', n);
}

// The banner that opens every report.
const std::vector<std::string>& banner() {
  static const std::vector<std::string> lines = {
      blanks(22) + "Marvolen",
      blanks(16) + "Quessadan",
      blanks(16) + "F l u j o s  de  P o t e n c i a",
      blanks(19) + "@ Metodo iterativo de Gauss",
      blanks(22) + "Ostrevik",
      blanks(19) + repeat('-', 26),
      "",
      blanks(24) + "DATOS DE LA RED",
      blanks(24) + repeat('*', 16),
  };
  return lines;
}

// A field of a fixed-width row: first column (1-based), width, decimals (-1 for an integer).
struct Field {
  int column, width, decimals;
};

enum class Parsed { kValue, kAsterisks, kBad };

// Reads the text of one field as the report renders it (right-justified; asterisks when too
// wide; NaN, Inf and Infinity for the special values).
Parsed parse_field(std::string_view f, int decimals, double& out) {
  if (f.find_first_not_of('*') == std::string_view::npos)
    return Parsed::kAsterisks;
  const std::size_t start = f.find_first_not_of(' ');
  if (start == std::string_view::npos)
    return Parsed::kBad;
  const std::string_view t = f.substr(start);
  if (decimals >= 0) {
    if (t == "NaN") {
      out = std::numeric_limits<double>::quiet_NaN();
      return Parsed::kValue;
    }
    if (t == "+Inf" || t == "+Infinity" || t == "-Inf" || t == "-Infinity") {
      out = t[0] == '-' ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
      return Parsed::kValue;
    }
  }
  std::size_t at = t[0] == '-' ? 1 : 0;
  const std::size_t digits_start = at;
  while (at < t.size() && t[at] >= '0' && t[at] <= '9')
    ++at;
  if (at == digits_start)
    return Parsed::kBad;
  if (decimals >= 0) {
    if (at >= t.size() || t[at] != '.')
      return Parsed::kBad;
    const std::size_t point = ++at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9')
      ++at;
    if (at - point != static_cast<std::size_t>(decimals))
      return Parsed::kBad;
  }
  if (at != t.size())
    return Parsed::kBad;
  // The decimal text as the nearest double: what the report prints, not the float behind it.
  const char* begin = t.data() + (t[0] == '-' ? 1 : 0);
  if (std::from_chars(begin, t.data() + t.size(), out).ec != std::errc())
    return Parsed::kBad;
  if (t[0] == '-')
    out = -out;
  return Parsed::kValue;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  ReportRead run() {
    ReportRead result;
    try {
      Report report;
      read_all(report);
      result.report = std::move(report);
    } catch (const ReportNote& refusal) {
      result.refusal = refusal;
    }
    result.notes = std::move(notes_);
    result.more_notes = more_notes_;
    return result;
  }

 private:
  // The lines are taken from the text as they are read, so that a text of millions of lines
  // costs no memory beyond itself.
  std::string_view text_;
  std::size_t at_ = 0;  ///< where the text not yet split starts
  int number_ = 0;      ///< lines of the text split so far
  bool after_prompt_ = false;
  bool dialogue_ = false;          ///< whether a line of the operator dialogue was skipped
  std::optional<TextLine> ahead_;  ///< the next report line, once looked at
  int last_ = 0;                   ///< the number of the last report line split, 0 for none
  std::vector<ReportNote> notes_;
  int more_notes_ = 0;
  std::string run_end_;  ///< an end-of-run message of the program found among the lines
  std::string section_ = "banner";

  // The next line of the report proper, skipping the operator dialogue and the program's
  // messages of a console copy; nothing at the end of the text.
  const std::optional<TextLine>& peek() {
    while (!ahead_ && at_ < text_.size()) {
      std::size_t end = text_.find('\n', at_);
      const bool has_end = end != std::string_view::npos;
      if (!has_end)
        end = text_.size();
      std::string_view line = text_.substr(at_, end - at_);
      at_ = end + 1;
      ++number_;
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      const std::size_t last = line.find_last_not_of(' ');
      line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
      const bool answer = after_prompt_ && line.size() <= 3 && !line.empty() &&
                          line.find_first_of("-.0123456789") == std::string::npos;
      after_prompt_ = line == kPrompt;
      if (line == "PAUSE" || line == kPrompt || line == "RESUMED" || answer) {
        dialogue_ = true;
        continue;
      }
      if (line.rfind("loadflow: ", 0) == 0 || line.rfind("Fatal run-time error: ", 0) == 0) {
        run_end_ = std::string(line);
        continue;
      }
      if (line.rfind("At line ", 0) == 0 && line.find(" of file ") != std::string::npos)
        continue;
      ahead_ = TextLine{number_, line, has_end};
      last_ = number_;
    }
    return ahead_;
  }

  [[noreturn]] void refuse(int line, std::string reason) {
    throw ReportNote{line, std::move(reason)};
  }

  // Only asked at the end of the text, when every report line has been split.
  int last_line() const { return last_ == 0 ? 1 : last_; }
  bool at_end() { return !peek(); }

  // The report has ended where the next line was due: where the run stopped, or a cut.
  [[noreturn]] void ended() {
    // A console copy of the dialogue alone (standard error saved, standard output elsewhere).
    if (last_ == 0 && (dialogue_ || !run_end_.empty())) {
      const std::string message =
          run_end_.empty() ? std::string() : "message '" + clipped(run_end_) + "'";
      refuse(1, "not a report of loadflow: the file holds only the run's " +
                    (dialogue_ ? "pause dialogue" + (message.empty() ? "" : " and its " + message)
                               : message) +
                    ": the run wrote no report into it");
    }
    if (last_ == 0)
      refuse(1, "not a report of loadflow: the file is empty");
    refuse(last_line(), "the report is cut short inside the " + section_);
  }

  TextLine next() {
    if (at_end())
      ended();
    TextLine line = *ahead_;
    ahead_.reset();
    return line;
  }

  [[noreturn]] void bad(const TextLine& line, const std::string& what) {
    if (!line.has_end)
      refuse(line.number,
             "the report is cut short inside the " + section_ + ": its last line has no line end");
    refuse(line.number, "this is not " + what + " of a loadflow report");
  }

  void expect(const std::string& text, const std::string& what) {
    const TextLine line = next();
    if (line.text != text)
      bad(line, what);
  }

  // Reads the fields of a fixed-width row: every column outside them blank, nothing beyond the
  // last. Asterisk fields are missing values with a note naming field i: names[i], or names(i)
  // for a function that makes the name only when a note needs it.
  template <typename Names = std::vector<std::string>>
  bool read_row(const TextLine& line, const std::vector<Field>& fields, const Names& names,
                std::vector<std::optional<double>>& out, std::size_t text_columns = 0) {
    const std::string_view t = line.text;
    const Field& last = fields.back();
    if (t.size() != static_cast<std::size_t>(last.column - 1 + last.width))
      return false;
    std::size_t covered = text_columns;
    out.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const Field& f = fields[i];
      const std::size_t begin = static_cast<std::size_t>(f.column - 1);
      if (t.find_first_not_of(' ', covered) < begin)
        return false;
      double value = 0;
      switch (parse_field(std::string_view(t).substr(begin, static_cast<std::size_t>(f.width)),
                          f.decimals, value)) {
      case Parsed::kValue:
        out.emplace_back(value);
        break;
      case Parsed::kAsterisks:
        out.emplace_back();
        note(line.number, [&] {
          return name_of(names, i) +
                 " is printed as asterisks (too wide for its field): it is left missing";
        });
        break;
      case Parsed::kBad:
        return false;
      }
      covered = begin + static_cast<std::size_t>(f.width);
    }
    return true;
  }

  // A note, made only while there is room for it: a hostile report of a million asterisk
  // fields gives a few lines and a count, not a million lines.
  template <typename Text>
  void note(int line, const Text& text) {
    if (notes_.size() < kMaxNotes)
      notes_.push_back({line, text()});
    else
      ++more_notes_;
  }

  // The name of field `i`: from a list, or made by a function only when a note needs it.
  template <typename Names>
  static std::string name_of(const Names& names, std::size_t i) {
    if constexpr (std::is_invocable_v<Names, std::size_t>)
      return names(i);
    else
      return names[i];
  }

  // A bus or line number of a row, which the layout cannot do without.
  template <typename Names>
  int number(const TextLine& line, const std::optional<double>& v, const Names& names,
             std::size_t i) {
    if (!v)
      refuse(line.number, name_of(names, i) + " is printed as asterisks: the row cannot be placed");
    return static_cast<int>(*v);
  }

  void read_all(Report& r) {
    const std::vector<std::string>& head = banner();
    for (std::size_t i = 0; i < head.size(); ++i) {
      const TextLine line = next();
      if (line.text == head[i])
        continue;
      // A banner line cut where the text ends, blanks and all.
      if (!line.has_end && head[i].compare(0, line.text.size(), line.text) == 0)
        refuse(line.number,
               "the report is cut short inside the banner: its last line has no line end");
      refuse(line.number, "not a report of loadflow: it does not open with the program's banner");
    }
    read_echo(r);
    read_matrix(r);
    read_voltages(r);
    read_flows(r);
    while (!at_end()) {
      const TextLine line = next();
      if (!line.text.empty())
        refuse(line.number, "text after the end of the report");
    }
  }

  void read_echo(Report& r) {
    if (at_end()) {
      refuse(last_line(),
             run_failed("the report ends after the banner: the run failed reading the data file "
                        "(its header or line records)"));
    }
    section_ = "line table";
    const TextLine count_line = next();
    std::vector<std::optional<double>> v;
    const std::string prefix = blanks(5) + "NUMERO DE ENLACES  ";
    if (count_line.text.rfind(prefix, 0) != 0 ||
        !read_row(count_line, {{25, 3, -1}}, {"the number of lines"}, v, prefix.size()) || !v[0] ||
        *v[0] < 0)
      bad(count_line, "the line table");
    const int count = static_cast<int>(*v[0]);
    expect(blanks(5) + "NOP A NOQ        Impedancia       Admitancia shunt", "the line table");
    expect(blanks(5) + repeat('-', 50), "the line table");
    const std::vector<Field> row = {{5, 3, -1},  {11, 3, -1}, {16, 10, 4},
                                    {26, 10, 4}, {38, 9, 4},  {47, 9, 4}};
    static constexpr const char* kLineFields[] = {"'s first end",         "'s second end",
                                                  "'s resistance",        "'s reactance",
                                                  "'s shunt conductance", "'s shunt susceptance"};
    for (int i = 1; i <= count; ++i) {
      const TextLine line = next();
      const auto names = [i](std::size_t k) {
        return "line " + std::to_string(i) + kLineFields[k];
      };
      if (!read_row(line, row, names, v))
        bad(line, "a row of the line table");
      r.lines.push_back(
          {number(line, v[0], names, 0), number(line, v[1], names, 1), v[2], v[3], v[4], v[5]});
    }
    if (at_end()) {
      refuse(last_line(),
             run_failed("the report ends at the line table: the run failed reading the data "
                        "file's bus records"));
    }
    section_ = "bus table";
    expect("", "the bus table");
    const std::string rule = blanks(4) + repeat('-', 68);
    expect(rule, "the bus table");
    expect(blanks(4) + "Nodo      Potencia          Potencia              Voltaje      Tipo",
           "the bus table");
    expect(blanks(6) + "i       Generada          de Carga              Inicial    de Nodo",
           "the bus table");
    expect(rule, "the bus table");
    const std::vector<Field> bus_row = {{4, 3, -1}, {8, 9, 4},  {18, 9, 4}, {28, 9, 4},
                                        {38, 9, 4}, {48, 8, 2}, {57, 8, 2}, {68, 3, -1}};
    static constexpr const char* kBusFields[] = {"'s number",
                                                 "'s active generation",
                                                 "'s reactive generation",
                                                 "'s active load",
                                                 "'s reactive load",
                                                 "'s initial voltage (real part)",
                                                 "'s initial voltage (imaginary part)",
                                                 "'s type"};
    while (!at_end() && !peek()->text.empty()) {
      const TextLine line = next();
      const std::size_t index = r.buses.size() + 1;
      const auto names = [index](std::size_t k) {
        return "bus " + std::to_string(index) + kBusFields[k];
      };
      if (!read_row(line, bus_row, names, v))
        bad(line, "a row of the bus table");
      EchoBus bus{number(line, v[0], names, 0), v[1], v[2], v[3], v[4], v[5], v[6], {}};
      if (v[7])
        bus.type = static_cast<int>(*v[7]);
      if (bus.number != static_cast<int>(r.buses.size()) + 1)
        refuse(line.number, "the bus table lists bus " + std::to_string(bus.number) +
                                " where bus " + std::to_string(r.buses.size() + 1) + " is due");
      r.buses.push_back(bus);
    }
    const int n = static_cast<int>(r.buses.size());
    // The program reads at least one bus; a table without one is no run's.
    if (n == 0 && !at_end())
      refuse(peek()->number, "the bus table lists no bus");
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      const EchoLine& l = r.lines[i];
      if (l.from < 1 || l.from > n || l.to < 1 || l.to > n) {
        if (at_end())
          refuse(last_line(), "the report is cut short inside the bus table");
        refuse(peek()->number,
               "line " + std::to_string(i + 1) + " ends at a bus that the bus table does not list");
      }
    }
    if (at_end()) {
      if (n == 0)
        refuse(last_line(), "the report is cut short inside the bus table");
      refuse(last_line(), run_failed("the report ends at the data echo: the run stopped at the "
                                     "first pause"));
    }
  }

  void read_matrix(Report& r) {
    section_ = "admittance matrix";
    expect("", "the admittance matrix");
    expect(" LA MATRIZ DE ADMITANCIAS ES:", "the admittance matrix");
    expect("", "the admittance matrix");
    const int n = static_cast<int>(r.buses.size());
    // Filled as the rows are read, in row order: a bus table longer than the text can hold a
    // matrix for costs no memory beyond the text.
    for (int i = 0; i < n; ++i) {
      read_matrix_row(r.matrix.g, n, i, "real part");
      read_matrix_row(r.matrix.b, n, i, "imaginary part");
      expect("", "the admittance matrix");
    }
    if (at_end()) {
      refuse(last_line(), run_failed("the report ends at the admittance matrix: the run stopped "
                                     "at the second pause, or did not converge (the report has "
                                     "no voltages)"));
    }
  }

  // One part of a matrix row: eight fields a line, the first line led by a blank.
  void read_matrix_row(std::vector<Value>& out, int n, int i, const std::string& part) {
    std::vector<std::optional<double>> v;
    for (int first = 0; first < n; first += 8) {
      const TextLine line = next();
      std::vector<Field> fields;
      for (int j = first; j < n && j < first + 8; ++j)
        fields.push_back({(first == 0 ? 2 : 1) + 10 * (j - first), 9, 4});
      const auto names = [&](std::size_t k) {
        return "the " + part + " of the admittance (" + std::to_string(i + 1) + ", " +
               std::to_string(first + static_cast<int>(k) + 1) + ")";
      };
      if (!read_row(line, fields, names, v))
        bad(line, "a row of the admittance matrix");
      out.insert(out.end(), v.begin(), v.end());
    }
  }

  void read_voltages(Report& r) {
    section_ = "voltages";
    expect(repeat('-', 75), "the voltage report");
    const TextLine k_line = next();
    std::vector<std::optional<double>> v;
    const std::string k_text = blanks(4) + "Los Voltajes en la iteracion k=  ";
    if (k_line.text.rfind(k_text, 0) != 0 ||
        !read_row(k_line, {{38, 4, -1}}, {"the sweep count"}, v, k_text.size()) ||
        (v[0] && *v[0] < 0))
      bad(k_line, "the voltage report");
    if (v[0])
      r.sweeps = static_cast<int>(*v[0]);
    if (r.sweeps == 0)
      note(k_line.number, [] {
        return std::string(
            "no sweep was made (a tolerance of 10 or more): the voltages and flows "
            "are those of the initial voltages");
      });
    expect("", "the voltage report");
    expect(blanks(4) + "Nodo    Magnitud    Angulo", "the voltage report");
    const int n = static_cast<int>(r.buses.size());
    static constexpr const char* kVoltageFields[] = {"'s number", "'s voltage magnitude",
                                                     "'s voltage angle"};
    const std::vector<Field> row = {{5, 3, -1}, {10, 10, 5}, {22, 8, 3}};
    for (int i = 1; i <= n; ++i) {
      const TextLine line = next();
      const auto names = [i](std::size_t k) {
        return "bus " + std::to_string(i) + kVoltageFields[k];
      };
      if (!read_row(line, row, names, v))
        bad(line, "a row of the voltage report");
      const int bus = number(line, v[0], names, 0);
      if (bus != i)
        refuse(line.number, "the voltage report lists bus " + std::to_string(bus) + " where bus " +
                                std::to_string(i) + " is due");
      r.voltages.push_back({bus, v[1], v[2]});
    }
    if (at_end()) {
      refuse(last_line(),
             run_failed("the report ends at the voltages: the run stopped at the third pause"));
    }
  }

  void read_flows(Report& r) {
    section_ = "line flows";
    const std::string what = "the line flow report";
    expect("", what);
    expect(blanks(9) + "El flujo de potencia (MVA) entre lineas es:", what);
    expect(" Np  Nq   Potencia Compleja  Nq  Np    Potencia Compleja", what);
    expect(" " + repeat('-', 55), what);
    const std::vector<Field> row = {{1, 3, -1},  {5, 3, -1},  {8, 10, 4},  {18, 10, 4},
                                    {29, 3, -1}, {33, 3, -1}, {37, 10, 4}, {47, 10, 4}};
    static constexpr const char* kFlowFields[] = {"'s first end",
                                                  "'s second end",
                                                  "'s active power in at its first end",
                                                  "'s reactive power in at its first end",
                                                  "'s second end",
                                                  "'s first end",
                                                  "'s active power in at its second end",
                                                  "'s reactive power in at its second end"};
    std::vector<std::optional<double>> v;
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      const TextLine line = next();
      const std::string l = "line " + std::to_string(i + 1);
      const auto names = [&l](std::size_t k) { return l + kFlowFields[k]; };
      if (!read_row(line, row, names, v))
        bad(line, "a row of the line flows");
      const EchoLine& echo = r.lines[i];
      if (!v[0] || !v[1] || !v[4] || !v[5] || *v[0] != echo.from || *v[1] != echo.to ||
          *v[4] != echo.to || *v[5] != echo.from)
        refuse(line.number, "the flow row of " + l + " does not name the ends " +
                                std::to_string(echo.from) + " and " + std::to_string(echo.to) +
                                " that the line table gives it");
      r.flows.push_back({echo.from, echo.to, v[2], v[3], v[6], v[7]});
    }
    section_ = "losses";
    expect("", "the losses");
    expect(blanks(9) + "Las perdidas de potencia de transmision son:", "the losses");
    const TextLine line = next();
    if (line.text.rfind(blanks(9) + "Perdidas =", 0) != 0 || line.text.size() != 52 ||
        line.text.substr(45) != "  (MVA)")
      bad(line, "the losses");
    TextLine fields = line;
    fields.text = fields.text.substr(0, 45);
    if (!read_row(fields, {{20, 12, 5}, {34, 12, 5}}, {"the active losses", "the reactive losses"},
                  v, 19))
      bad(line, "the losses");
    r.loss_p = v[0];
    r.loss_q = v[1];
  }

  // Where the report ends, told more exactly when a console copy holds the program's message.
  std::string run_failed(const std::string& otherwise) const {
    if (run_end_.empty())
      return otherwise;
    if (run_end_.find("did not converge") != std::string::npos)
      return "the run did not converge: the report has no voltages";
    if (run_end_.rfind("loadflow: the iteration ", 0) == 0) {
      const std::string what = clipped(run_end_.substr(24, run_end_.find(':', 24) - 24));
      return "the run's iteration " + what + ": the report has no voltages";
    }
    if (run_end_.rfind("Fatal run-time error: ", 0) == 0)
      return "the run failed: " + clipped(std::string_view(run_end_).substr(22));
    return otherwise + " (" + clipped(run_end_) + ")";
  }
};

}  // namespace

ReportRead read_report(std::string_view text) {
  // A byte-order mark is what some editors put before UTF-8 text; it is no part of the report.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    text.remove_prefix(3);
  return Reader(text).run();
}

}  // namespace lf::exporter
