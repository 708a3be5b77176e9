// Fuzz target for the exporter's report reader: arbitrary bytes read as a report, and every
// report it accepts carried through the derived values and the JSON and CSV writers. Checks that
// nothing crashes, that a refusal names a line of the text with a reason, that the notes stay
// within their bound, that an accepted report is whole (a voltage per bus, a flow row per line,
// an n by n matrix, line ends among the buses) and that its JSON document parses back with the
// buses and lines it holds.
//
// Built with clang++ -fsanitize=fuzzer,address,undefined by scripts/fuzz; the seeds in
// fuzz/export-corpus/ and tests/cases/feeder15/ are replayed through the same entry point by the
// fuzz replay tests.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "export/csv_writer.h"
#include "export/derived.h"
#include "export/json_writer.h"
#include "export/report_reader.h"
#include "export/solution.h"

namespace {

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "export_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lf::exporter;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  ReportRead read = read_report(text);
  check(read.notes.size() <= kMaxNotes && read.more_notes >= 0, "notes beyond their bound");
  for (const lf::Fault& note : read.notes)
    check(note.line >= 1 && note.line <= lines && !note.text.empty(), "a note without a place");
  if (!read.report) {
    check(read.refusal.line >= 1 && read.refusal.line <= lines, "a refusal outside the text");
    check(!read.refusal.text.empty(), "a refusal without a reason");
    return 0;
  }
  Solution s;
  s.report = std::move(*read.report);
  const Report& r = s.report;
  const std::size_t n = r.buses.size();
  check(n >= 1, "a report without buses");
  check(r.voltages.size() == n, "not one voltage per bus");
  check(r.flows.size() == r.lines.size(), "not one flow row per line");
  check(r.matrix.g.size() == n * n && r.matrix.b.size() == n * n, "a matrix of another size");
  for (std::size_t i = 0; i < n; ++i)
    check(r.buses[i].number == static_cast<int>(i) + 1 && r.voltages[i].bus == r.buses[i].number,
          "buses out of order");
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const EchoLine& l = r.lines[i];
    check(l.from >= 1 && l.to >= 1 && l.from <= static_cast<int>(n) && l.to <= static_cast<int>(n),
          "a line end outside the buses");
    check(r.flows[i].from == l.from && r.flows[i].to == l.to, "flow row ends differ");
  }
  s.derived = derive(r);
  check(s.derived.buses.size() == n && s.derived.lines.size() == r.lines.size(),
        "derived values of another size");
  const nlohmann::json doc = nlohmann::json::parse(write_json(s));
  check(doc["buses"].size() == n && doc["lines"].size() == r.lines.size(),
        "the JSON document lost buses or lines");
  const std::string buses = write_buses_csv(s);
  check(static_cast<std::size_t>(std::count(buses.begin(), buses.end(), '\n')) == n + 1,
        "the bus table has another number of rows");
  const std::string table = write_lines_csv(s);
  check(
      static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')) == r.lines.size() + 1,
      "the line table has another number of rows");
  return 0;
}
