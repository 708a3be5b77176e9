// Fuzz target for the case file importer: the reader with its expression evaluator, the mapping
// and the data file writer over arbitrary bytes. Checks that nothing crashes, that a malformed
// file is reported with a line of the file, that a read case has whole matrices, bounded in
// rows, whose numbers the program's own reader accepts, that a refusal is bounded in lines,
// and that the program's own reader, with all its checks, takes every data file the importer
// would write, with exactly the buses, lines and values the mapping gave.
//
// Built with clang++ -fsanitize=fuzzer,address,undefined by scripts/fuzz; the seeds in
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
#include "input/lei.h"
#include "input/list_reader.h"
#include "network/storage.h"

namespace {

using namespace lf::importer;

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "import_fuzz: %s\n", what);
  std::abort();
}

bool same(lf::real read, std::string_view text) {
  const std::optional<lf::real> expected = lf::parse_real_text(text);
  check(expected.has_value(), "the importer wrote a real the program cannot read");
  return std::bit_cast<std::uint32_t>(read) == std::bit_cast<std::uint32_t>(*expected);
}

void check_matrix(const Matrix& m, std::size_t columns) {
  check(m.rows.size() <= kKeptRows, "more rows kept than the bound");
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

// The data file through the program's own reader with all its checks: the program must take
// every file the importer writes, with exactly the buses, lines and values the mapping gave.
void check_data_file(const DataNetwork& net) {
  const std::string text = write_data_file(net);
  lf::StringSource source(text);
  lf::clear_storage();
  lf::integer n = 0, icom = 0;
  lf::real tol = 0;
  if (const auto failure = lf::read_network(source, n, tol, icom)) {
    std::fprintf(stderr, "import_fuzz: %s\n", failure->reason.c_str());
    check(false, "the program refuses a data file the importer wrote");
  }
  check(n == static_cast<int>(net.buses.size()), "n");
  check(lf::c7.inte == static_cast<int>(net.lines.size()), "inte");
  check(icom == net.icom, "icom");
  check(same(tol, net.tol) && same(lf::c7.pbase, net.pbase), "header reals");
  for (int l = 1; l <= lf::c7.inte; ++l) {
    const DataLine& d = net.lines[static_cast<std::size_t>(l - 1)];
    check(lf::c2.pl(l) == d.pl && lf::c2.ql(l) == d.ql, "line ends");
    check(same(lf::c2a.zl(l).re, d.r) && same(lf::c2a.zl(l).im, d.x) &&
              same(lf::c2a.ysh(l).re, "0") && same(lf::c2a.ysh(l).im, d.b_half),
          "line values");
  }
  for (int i = 1; i <= n; ++i) {
    const DataBus& b = net.buses[static_cast<std::size_t>(i - 1)];
    check(lf::c12.itip(i) == b.itip, "itip");
    check(same(lf::c4.sg(i).re, b.pg) && same(lf::c4.sg(i).im, b.qg) &&
              same(lf::c4.sc(i).re, b.pd) && same(lf::c4.sc(i).im, b.qd) &&
              same(lf::c5.vo(i).re, b.vre) && same(lf::c5.vo(i).im, b.vim),
          "bus values");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lf::Result<CaseData> read = read_case(text);
  if (!read.ok()) {
    // A CR that no LF follows ends a line too.
    int lines = 1;
    for (std::size_t k = 0; k < text.size(); ++k) {
      lines +=
          text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'));
    }
    check(!read.fault().text.empty(), "error without a message");
    check(read.fault().line >= 0 && read.fault().line <= lines, "error line outside the file");
    return 0;
  }
  check_matrix(read.value().bus, kBusColumns);
  check_matrix(read.value().gen, kGenColumns);
  check_matrix(read.value().branch, kBranchColumns);
  check_matrix(read.value().dcline, kDclineColumns);
  for (const bool flat : {false, true}) {
    Options options;
    options.flat = flat;
    const Conversion conversion = convert(read.value(), options);
    if (!conversion.refusals.empty()) {
      for (const std::string& refusal : conversion.refusals)
        check(!refusal.empty(), "empty refusal");
      check(conversion.refusal_kinds.size() == conversion.refusals.size(), "refusal without kind");
      check(refusal_lines(conversion).size() <= kListedRefusals + 2, "unbounded refusal lines");
      continue;
    }
    check_data_file(conversion.network);
    check(!write_summary(conversion).empty(), "empty summary");
  }
  return 0;
}
