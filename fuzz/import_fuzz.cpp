// Fuzz target for the case file importer: the reader, the mapping and the data file writer over
// arbitrary bytes. Checks that nothing crashes, that a malformed file is reported with a line of
// the file, that a read case has whole matrices whose numbers the program's own reader accepts,
// and that every data file the importer would write reads back through the program's reader
// with exactly the buses, lines and values the mapping gave.
//
// Built with clang++ -fsanitize=fuzzer,address,undefined by scripts/fuzz-import; the seeds in
// fuzz/import-corpus/ and tests/import/cases/ are replayed through the same entry point by the
// fuzz replay tests.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "import/case_reader.h"
#include "import/convert.h"
#include "import/data_writer.h"
#include "import/summary.h"
#include "input/list_reader.h"

namespace {

using namespace lf::importer;

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "import_fuzz: %s\n", what);
  std::abort();
}

bool same(lf::real read, const std::string& text) {
  const std::optional<lf::real> expected = lf::parse_real_text(text);
  check(expected.has_value(), "the importer wrote a real the program cannot read");
  return std::bit_cast<std::uint32_t>(read) == std::bit_cast<std::uint32_t>(*expected);
}

void check_matrix(const Matrix& m, std::size_t columns) {
  for (const Row& row : m.rows) {
    check(row.cells.size() == m.rows.front().cells.size(), "ragged matrix");
    check(row.cells.size() >= columns, "matrix with too few columns");
    for (const Number& n : row.cells) {
      check(!n.text.empty(), "number without text");
      if (std::isfinite(n.value))
        check(lf::parse_real_text(n.text).has_value(), "a case number the program cannot read");
    }
  }
}

// The data file through the program's reader: header, lines, buses.
void check_data_file(const DataNetwork& net) {
  const std::string text = write_data_file(net);
  lf::StringSource source(text);
  lf::ListReader reader(source);
  lf::integer n = 0, inte = 0, icom = 0;
  lf::real tol = 0, pbase = 0;
  check(!reader.read(std::vector<lf::ListItem>{&n, &inte, &tol, &pbase, &icom}), "header");
  check(n == static_cast<int>(net.buses.size()) && n >= 1 && n <= kMaxBus, "n");
  check(inte == static_cast<int>(net.lines.size()) && inte >= 1 && inte <= kMaxLine, "inte");
  check(icom == net.icom && icom >= 1 && icom <= n, "icom");
  check(same(tol, net.tol) && same(pbase, net.pbase), "header reals");
  for (const DataLine& l : net.lines) {
    lf::integer pl = 0, ql = 0;
    lf::Complex zl, ysh;
    check(!reader.read(std::vector<lf::ListItem>{&pl, &ql, &zl, &ysh}), "line read");
    check(pl == l.pl && ql == l.ql && pl != ql && pl >= 1 && pl <= n && ql >= 1 && ql <= n,
          "line ends");
    check(same(zl.re, l.r) && same(zl.im, l.x) && same(ysh.re, "0") && same(ysh.im, l.b_half),
          "line values");
  }
  int slack = 0;
  for (const DataBus& b : net.buses) {
    lf::Complex sg, sc, vo;
    lf::integer itip = -1;
    check(!reader.read(std::vector<lf::ListItem>{&sg, &sc, &vo, &itip}), "bus read");
    check(itip == b.itip && itip >= 0 && itip <= 2, "itip");
    slack += itip == 0;
    check(same(sg.re, b.pg) && same(sg.im, b.qg) && same(sc.re, b.pd) && same(sc.im, b.qd) &&
              same(vo.re, b.vre) && same(vo.im, b.vim),
          "bus values");
  }
  check(slack == 1 && net.buses[static_cast<std::size_t>(icom - 1)].itip == 0, "one slack bus");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ReadResult read = read_case(text);
  if (!read.data) {
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    check(!read.error.message.empty(), "error without a message");
    check(read.error.line >= 0 && read.error.line <= lines, "error line outside the file");
    return 0;
  }
  check_matrix(read.data->bus, kBusColumns);
  check_matrix(read.data->gen, kGenColumns);
  check_matrix(read.data->branch, kBranchColumns);
  for (const bool flat : {false, true}) {
    Options options;
    options.flat = flat;
    const Conversion conversion = convert(*read.data, options);
    if (!conversion.refusals.empty()) {
      for (const std::string& refusal : conversion.refusals)
        check(!refusal.empty(), "empty refusal");
      continue;
    }
    check_data_file(conversion.network);
    check(!write_summary(conversion).empty(), "empty summary");
  }
  return 0;
}
