// The exporter's reader of a loadflow report: the text split into lines as they are read, the
// operator dialogue and the program's messages of a console copy set aside, and every report line
// read with the template that printed it into the Report, section by section. A line that is not
// the report's refuses it there, saying which section it stopped in and, when a console copy holds
// the program's end-of-run message, why the run ended. A refusal is returned as a value up to
// read_report, never thrown: the reader builds without C++ exceptions.

#include "export/report_reader.h"

#include <string>
#include <type_traits>
#include <utility>

#include "control/iteration_end.h"
#include "control/pause.h"
#include "control/run_end.h"
#include "driver/encabe.h"
#include "flows/poten.h"
#include "input/echo.h"
#include "report/line_reader.h"
#include "report/output.h"
#include "solver/voltage_report.h"
#include "solver/ynodo.h"
#include "tools/result.h"
#include "tools/shown.h"

namespace lf::exporter {

namespace {

struct TextLine {
  int number = 0;
  std::string_view text;  ///< without its line end and without trailing blanks
  bool has_end = true;    ///< false for a last line without a line end
};

// A step of the reading that gives no value: done, or the refusal of the report.
using Step = Status;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  ReportRead run() {
    ReportRead result;
    Report report;
    if (const Step read = read_all(report); read.ok())
      result.report = std::move(report);
    else
      result.refusal = read.fault();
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
  int pauses_ = 0, resumes_ = 0;   ///< the dialogue's PAUSE and RESUMED lines skipped
  std::optional<TextLine> ahead_;  ///< the next report line, once looked at
  int last_ = 0;                   ///< the number of the last report line split, 0 for none
  std::vector<Fault> notes_;
  int more_notes_ = 0;
  std::string run_end_;  ///< an end-of-run message of the program found among the lines
  std::string section_ = "banner";
  LineRead read_;  ///< the last line read, whose storage the next one takes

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
      after_prompt_ = line == kPausePrompt;
      if (line == kPauseLine || line == kPausePrompt || line == kResumedLine || answer) {
        dialogue_ = true;
        pauses_ += line == kPauseLine;
        resumes_ += line == kResumedLine;
        continue;
      }
      if (starts_with(line, kMessagePrefix) || starts_with(line, kFailurePrefix)) {
        run_end_ = std::string(line);
        continue;
      }
      if (starts_with(line, kLocusPrefix) && line.find(kLocusFile) != std::string::npos)
        continue;
      ahead_ = TextLine{number_, line, has_end};
      last_ = number_;
    }
    return ahead_;
  }

  static Fault refuse(int line, std::string reason) { return fault_at(line, std::move(reason)); }

  // Only asked at the end of the text, when every report line has been split.
  int last_line() const { return last_ == 0 ? 1 : last_; }
  bool at_end() { return !peek(); }

  // The report has ended where the next line was due: where the run stopped, or a cut.
  Fault ended() {
    // A console copy of the dialogue alone (standard error saved, standard output elsewhere).
    if (last_ == 0 && (dialogue_ || !run_end_.empty())) {
      const std::string message =
          run_end_.empty() ? std::string() : "message '" + clipped(run_end_) + "'";
      return refuse(
          1, "not a report of loadflow: the file holds only the run's " +
                 (dialogue_ ? "pause dialogue" + (message.empty() ? "" : " and its " + message)
                            : message) +
                 ": the run wrote no report into it");
    }
    if (last_ == 0)
      return refuse(1, "not a report of loadflow: the file is empty");
    return refuse(last_line(), "the report is cut short inside the " + section_);
  }

  // The next report line; none where the report has ended (ended() says why).
  std::optional<TextLine> next() {
    if (at_end())
      return std::nullopt;
    TextLine line = *ahead_;
    ahead_.reset();
    return line;
  }

  Fault bad(const TextLine& line, const std::string& what) const {
    if (!line.has_end)
      return refuse(line.number, "the report is cut short inside the " + section_ +
                                     ": its last line has no line end");
    return refuse(line.number, "this is not " + what + " of a loadflow report");
  }

  // Reads the next line of a statement: the values of its fields appended to `out`, a field
  // printed as asterisks a missing value with a note naming value k of the statement names(k).
  // Whether the line follows the statement's layout.
  template <typename Names>
  bool read_line(LineReader& reader, const TextLine& line, const Names& names,
                 std::vector<Value>& out) {
    LineRead& read = read_;
    reader.read(line.text, read);
    // The notes of a line that departs are those of its fields before a departing field or
    // blank, on a line of the layout's length.
    const bool noted =
        read.follows() || (line.text.size() == static_cast<std::size_t>(read.length) &&
                           (read.at == LineRead::At::kField || read.at == LineRead::At::kBlank));
    for (const ReadField& f : read.fields) {
      if (!f.asterisks) {
        out.emplace_back(f.value);
        continue;
      }
      const std::size_t k = out.size();
      out.emplace_back();
      if (noted)
        note(line.number, [&] {
          return names(k) + " is printed as asterisks (too wide for its field): it is left missing";
        });
    }
    return read.follows();
  }

  // Reads the lines of a whole statement with `values` values (-1: those of one pass of its
  // template), refusing a line that departs as not `what`.
  template <typename Names>
  Result<std::vector<Value>> read_statement(const TemplateLayout& layout, const std::string& what,
                                            const Names& names, int values = -1) {
    LineReader reader(layout, values);
    return read_statement(reader, what, names);
  }
  template <typename Names>
  Result<std::vector<Value>> read_statement(LineReader& reader, const std::string& what,
                                            const Names& names) {
    std::vector<Value> v;
    while (!reader.done()) {
      const std::optional<TextLine> line = next();
      if (!line)
        return ended();
      if (!read_line(reader, *line, names, v))
        return bad(*line, what);
    }
    return v;
  }

  // One row of a table, a statement of one line: its values in `v` (the table's one vector, kept
  // between rows), the line itself for what is checked after.
  template <typename Names>
  Result<TextLine> read_row(LineReader& reader, const std::string& what, const Names& names,
                            std::vector<Value>& v) {
    reader.restart();
    std::optional<TextLine> line = next();
    if (!line)
      return ended();
    v.clear();
    if (!read_line(reader, *line, names, v))
      return bad(*line, what);
    return std::move(*line);
  }

  // The lines of a statement without values.
  Step expect(const TemplateLayout& layout, const std::string& what) {
    const Result<std::vector<Value>> v = read_statement(
        layout, what, [](std::size_t) { return std::string(); }, 0);
    if (!v.ok())
      return v.fault();
    return {};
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

  // A bus or line number of a row, which the layout cannot do without.
  template <typename Names>
  static Result<int> number(const TextLine& line, const Value& v, const Names& names,
                            std::size_t i) {
    if (!v)
      return refuse(line.number, names(i) + " is printed as asterisks: the row cannot be placed");
    return static_cast<int>(*v);
  }

  Step read_all(Report& r) {
    // Each section in turn; the first refusal ends the reading.
    for (Step (Reader::*section)(Report&) :
         {&Reader::read_banner, &Reader::read_line_table, &Reader::read_bus_table,
          &Reader::check_line_ends, &Reader::read_matrix, &Reader::read_voltages,
          &Reader::read_flows, &Reader::read_losses}) {
      LF_TRY((this->*section)(r));
    }
    while (!at_end()) {
      const std::optional<TextLine> line = next();
      if (!line)
        return ended();
      if (!line->text.empty())
        return refuse(line->number, "text after the end of the report");
    }
    return {};
  }

  Step read_banner(Report&) {
    LineReader reader(kBanner);
    while (!reader.done()) {
      const std::optional<TextLine> line = next();
      if (!line)
        return ended();
      const LineRead read = reader.read(line->text);
      if (read.follows())
        continue;
      // A banner line cut where the text ends, blanks and all.
      if (!line->has_end && static_cast<std::size_t>(read.departure) > line->text.size())
        return refuse(line->number,
                      "the report is cut short inside the banner: its last line has no line end");
      return refuse(line->number,
                    "not a report of loadflow: it does not open with the program's banner");
    }
    return {};
  }

  // The line table: its heading with the number of lines, then one row per line.
  Step read_line_table(Report& r) {
    if (at_end()) {
      return refuse(last_line(), run_failed("the report ends after the banner: the run failed "
                                            "reading the data file (its header or line records)"));
    }
    section_ = "line table";
    LineReader heading(kLineTableHeading);
    const std::optional<TextLine> count_line = next();
    if (!count_line)
      return ended();
    std::vector<Value> v;
    const auto count_name = [](std::size_t) { return std::string("the number of lines"); };
    if (!read_line(heading, *count_line, count_name, v) || !v[0] || *v[0] < 0)
      return bad(*count_line, "the line table");
    const int count = static_cast<int>(*v[0]);
    while (!heading.done()) {
      const std::optional<TextLine> line = next();
      if (!line)
        return ended();
      if (!read_line(heading, *line, count_name, v))
        return bad(*line, "the line table");
    }
    static constexpr const char* kLineFields[] = {"'s first end",         "'s second end",
                                                  "'s resistance",        "'s reactance",
                                                  "'s shunt conductance", "'s shunt susceptance"};
    LineReader reader(kLineTableRow);
    for (int i = 1; i <= count; ++i) {
      const auto names = [i](std::size_t k) {
        return "line " + std::to_string(i) + kLineFields[k];
      };
      LF_ASSIGN(const TextLine line, read_row(reader, "a row of the line table", names, v));
      LF_ASSIGN(const int from, number(line, v[0], names, 0));
      LF_ASSIGN(const int to, number(line, v[1], names, 1));
      r.lines.push_back({from, to, v[2], v[3], v[4], v[5]});
    }
    if (at_end()) {
      return refuse(last_line(), run_failed("the report ends at the line table: the run failed "
                                            "reading the data file's bus records"));
    }
    return {};
  }

  // The bus table: its heading, then one row per bus up to an empty line.
  Step read_bus_table(Report& r) {
    section_ = "bus table";
    LF_TRY(expect(kBusTableHeading, "the bus table"));
    static constexpr const char* kBusFields[] = {"'s number",
                                                 "'s active generation",
                                                 "'s reactive generation",
                                                 "'s active load",
                                                 "'s reactive load",
                                                 "'s initial voltage (real part)",
                                                 "'s initial voltage (imaginary part)",
                                                 "'s type"};
    std::vector<Value> v;
    LineReader reader(kBusTableRow);
    while (!at_end() && !peek()->text.empty()) {
      const std::size_t index = r.buses.size() + 1;
      const auto names = [index](std::size_t k) {
        return "bus " + std::to_string(index) + kBusFields[k];
      };
      LF_ASSIGN(const TextLine line, read_row(reader, "a row of the bus table", names, v));
      LF_ASSIGN(const int number_read, number(line, v[0], names, 0));
      EchoBus bus{number_read, v[1], v[2], v[3], v[4], v[5], v[6], {}};
      if (v[7])
        bus.type = static_cast<int>(*v[7]);
      if (bus.number != static_cast<int>(r.buses.size()) + 1)
        return refuse(line.number, "the bus table lists bus " + std::to_string(bus.number) +
                                       " where bus " + std::to_string(r.buses.size() + 1) +
                                       " is due");
      r.buses.push_back(bus);
    }
    return {};
  }

  // Every line ends at buses of the table, and the report goes on after it.
  Step check_line_ends(Report& r) {
    const int n = static_cast<int>(r.buses.size());
    // The program reads at least one bus; a table without one is no run's.
    if (n == 0 && !at_end())
      return refuse(peek()->number, "the bus table lists no bus");
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      const EchoLine& l = r.lines[i];
      if (l.from < 1 || l.from > n || l.to < 1 || l.to > n) {
        if (at_end())
          return refuse(last_line(), "the report is cut short inside the bus table");
        return refuse(peek()->number, "line " + std::to_string(i + 1) +
                                          " ends at a bus that the bus table does not list");
      }
    }
    if (at_end()) {
      if (n == 0)
        return refuse(last_line(), "the report is cut short inside the bus table");
      return refuse(last_line(), run_failed("the report ends at the data echo: the run stopped "
                                            "at the first pause"));
    }
    return {};
  }

  Step read_matrix(Report& r) {
    section_ = "admittance matrix";
    LF_TRY(expect(kMatrixHeading, "the admittance matrix"));
    const int n = static_cast<int>(r.buses.size());
    // Filled as the rows are read, in row order: a bus table longer than the text can hold a
    // matrix for costs no memory beyond the text.
    LineReader row(kMatrixRow, n);
    for (int i = 0; i < n; ++i) {
      LF_TRY(read_matrix_row(row, r.matrix.g, n, i, "real part"));
      LF_TRY(read_matrix_row(row, r.matrix.b, n, i, "imaginary part"));
      LF_TRY(expect(kFreeForm, "the admittance matrix"));
    }
    if (at_end()) {
      // A console copy holds the dialogue: the second pause left unanswered ends it there.
      return refuse(last_line(),
                    run_failed(stopped_at_pause(2)
                                   ? "the report ends at the admittance matrix: the run stopped "
                                     "at the second pause"
                                   : "the report ends at the admittance matrix: the run stopped "
                                     "at the second pause, or did not converge (the report has "
                                     "no voltages)"));
    }
    return {};
  }

  // One part of a matrix row: one statement of n values.
  Step read_matrix_row(LineReader& row, std::vector<Value>& out, int n, int i,
                       const std::string& part) {
    const auto names = [&](std::size_t k) {
      return "the " + part + " of the admittance (" + std::to_string(i + 1) + ", " +
             std::to_string(k + 1) + ")";
    };
    row.restart(n);
    const Result<std::vector<Value>> v =
        read_statement(row, "a row of the admittance matrix", names);
    if (!v.ok())
      return v.fault();
    out.insert(out.end(), v.value().begin(), v.value().end());
    return {};
  }

  // The voltage report's heading, which holds the sweep count, and its column names.
  Step read_voltage_heading(Report& r) {
    LineReader heading(kVoltageHeading);
    std::vector<Value> v;
    const auto count_name = [](std::size_t) { return std::string("the sweep count"); };
    const std::optional<TextLine> rule = next();
    if (!rule)
      return ended();
    if (!read_line(heading, *rule, count_name, v))
      return bad(*rule, "the voltage report");
    const std::optional<TextLine> k_line = next();
    if (!k_line)
      return ended();
    if (!read_line(heading, *k_line, count_name, v) || (v[0] && *v[0] < 0))
      return bad(*k_line, "the voltage report");
    if (v[0])
      r.sweeps = static_cast<int>(*v[0]);
    if (r.sweeps == 0)
      note(k_line->number, [] {
        return std::string(
            "no sweep was made (a tolerance of 10 or more): the voltages and flows "
            "are those of the initial voltages");
      });
    while (!heading.done()) {
      const std::optional<TextLine> line = next();
      if (!line)
        return ended();
      if (!read_line(heading, *line, count_name, v))
        return bad(*line, "the voltage report");
    }
    return expect(kVoltageColumns, "the voltage report");
  }

  Step read_voltages(Report& r) {
    section_ = "voltages";
    LF_TRY(read_voltage_heading(r));
    std::vector<Value> v;
    const int n = static_cast<int>(r.buses.size());
    static constexpr const char* kVoltageFields[] = {"'s number", "'s voltage magnitude",
                                                     "'s voltage angle"};
    LineReader reader(kVoltageRow);
    for (int i = 1; i <= n; ++i) {
      const auto names = [i](std::size_t k) {
        return "bus " + std::to_string(i) + kVoltageFields[k];
      };
      LF_ASSIGN(const TextLine line, read_row(reader, "a row of the voltage report", names, v));
      LF_ASSIGN(const int bus, number(line, v[0], names, 0));
      if (bus != i)
        return refuse(line.number, "the voltage report lists bus " + std::to_string(bus) +
                                       " where bus " + std::to_string(i) + " is due");
      r.voltages.push_back({bus, v[1], v[2]});
    }
    if (at_end()) {
      return refuse(last_line(), run_failed("the report ends at the voltages: the run stopped at "
                                            "the third pause"));
    }
    return {};
  }

  Step read_flows(Report& r) {
    section_ = "line flows";
    LF_TRY(expect(kFlowHeading, "the line flow report"));
    static constexpr const char* kFlowFields[] = {"'s first end",
                                                  "'s second end",
                                                  "'s active power in at its first end",
                                                  "'s reactive power in at its first end",
                                                  "'s second end",
                                                  "'s first end",
                                                  "'s active power in at its second end",
                                                  "'s reactive power in at its second end"};
    std::vector<Value> v;
    LineReader reader(kFlowRow);
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      const std::string l = "line " + std::to_string(i + 1);
      const auto names = [&l](std::size_t k) { return l + kFlowFields[k]; };
      LF_ASSIGN(const TextLine line, read_row(reader, "a row of the line flows", names, v));
      const EchoLine& echo = r.lines[i];
      if (!v[0] || !v[1] || !v[4] || !v[5] || *v[0] != echo.from || *v[1] != echo.to ||
          *v[4] != echo.to || *v[5] != echo.from)
        return refuse(line.number, "the flow row of " + l + " does not name the ends " +
                                       std::to_string(echo.from) + " and " +
                                       std::to_string(echo.to) + " that the line table gives it");
      r.flows.push_back({echo.from, echo.to, v[2], v[3], v[6], v[7]});
    }
    return {};
  }

  Step read_losses(Report& r) {
    section_ = "losses";
    const auto names = [](std::size_t k) {
      return std::string(k == 0 ? "the active losses" : "the reactive losses");
    };
    const Result<std::vector<Value>> v = read_statement(kLossesRow, "the losses", names);
    if (!v.ok())
      return v.fault();
    r.loss_p = v.value()[0];
    r.loss_q = v.value()[1];
    return {};
  }

  // Where the report ends, told more exactly when a console copy holds the program's message.
  // Whether the dialogue skipped ends at pause `k`, not resumed: the copy of a run stopped there.
  bool stopped_at_pause(int k) const { return pauses_ == k && resumes_ == k - 1; }

  std::string run_failed(const std::string& otherwise) const {
    if (run_end_.empty())
      return otherwise;
    if (run_end_.find(kNoConvergence) != std::string::npos)
      return "the run did not converge: the report has no voltages";
    if (starts_with(run_end_, kIterationPrefix)) {
      const std::size_t at = kIterationPrefix.size();
      const std::string what = clipped(run_end_.substr(at, run_end_.find(':', at) - at));
      return "the run's iteration " + what + ": the report has no voltages";
    }
    if (starts_with(run_end_, kFailurePrefix))
      return "the run failed: " + clipped(std::string_view(run_end_).substr(kFailurePrefix.size()));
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
