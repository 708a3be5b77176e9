// Fuzz target for the data file reader: the header, line and bus reads over arbitrary bytes.
// Checks that a run never crashes, that the reader agrees with itself whether the file comes in
// one piece or in small buffer refills, that every failure carries one of the known reason
// texts, and that a real value converts exactly as the C library's correctly rounding strtof.
//
// Built with clang++ -fsanitize=fuzzer,address,undefined by scripts/fuzz-reader; the seed corpus
// in fuzz/corpus/ is replayed through the same entry point by the input tests.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/list_reader.h"

namespace {

using lf::Complex;
using lf::integer;
using lf::ListItem;
using lf::ListReader;
using lf::real;

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "reader_fuzz: %s\n", what);
  std::abort();
}

// What a sequence of reads left: every value's bits, in order, and the failure, if any.
struct Trace {
  std::vector<std::uint32_t> bits;
  std::optional<std::string> error;
  bool operator==(const Trace&) const = default;
};

void record(Trace& t, integer v) {
  t.bits.push_back(static_cast<std::uint32_t>(v));
}
void record(Trace& t, real v) {
  t.bits.push_back(std::bit_cast<std::uint32_t>(v));
}
void record(Trace& t, Complex v) {
  record(t, v.re);
  record(t, v.im);
}

// The reads of the data file, with the capacity checks of the program (no report, no exit).
Trace run_reads(lf::ByteSource& source) {
  Trace t;
  ListReader reader(source);
  integer n = 0, inte = 0, icom = 0;
  real tol = 0, pbase = 0;
  t.error = reader.read(std::vector<ListItem>{&n, &inte, &tol, &pbase, &icom});
  record(t, n);
  record(t, inte);
  record(t, tol);
  record(t, pbase);
  record(t, icom);
  if (t.error || n > 15 || inte > 15 || icom < 1 || icom > 15)
    return t;
  for (integer i = 1; i <= inte; ++i) {
    integer pl = 0, ql = 0;
    Complex zl, ysh;
    t.error = reader.read(std::vector<ListItem>{&pl, &ql, &zl, &ysh});
    record(t, pl);
    record(t, ql);
    record(t, zl);
    record(t, ysh);
    if (t.error || pl < 1 || pl > 15 || ql < 1 || ql > 15)
      return t;
  }
  for (integer i = 1; i <= n; ++i) {
    Complex sg, sc, vo;
    integer itip = 0;
    t.error = reader.read(std::vector<ListItem>{&sg, &sc, &vo, &itip});
    record(t, sg);
    record(t, sc);
    record(t, vo);
    record(t, itip);
    if (t.error)
      return t;
  }
  return t;
}

bool is_item_number(std::string_view s) {
  if (s.empty() || s.size() > 2 || s[0] == '0')
    return false;
  for (char c : s) {
    if (c < '0' || c > '9')
      return false;
  }
  return std::stoi(std::string(s)) <= 5;
}

// "<before><item><after>"
bool matches(std::string_view reason, std::string_view before, std::string_view after) {
  if (reason.size() <= before.size() + after.size())
    return false;
  if (!reason.starts_with(before) || !reason.ends_with(after))
    return false;
  return is_item_number(reason.substr(before.size(), reason.size() - before.size() - after.size()));
}

bool known_reason(std::string_view r) {
  if (r == "End of file")
    return true;
  for (const char* a : {"INTEGER", "REAL", "COMPLEX"}) {
    for (const char* b : {"INTEGER", "REAL", "COMPLEX"}) {
      if (std::string_view(a) == b)
        continue;
      const std::string before =
          std::string("Read type ") + a + " where " + b + " was expected for item ";
      if (matches(r, before, ""))
        return true;
    }
  }
  return matches(r, "Bad integer for item ", " in list input") ||
         matches(r, "Integer overflow while reading item ", "") ||
         matches(r, "Bad real number in item ", " of list input") ||
         matches(r, "Bad complex value in item ", " of list input") ||
         matches(r, "Bad floating point number for item ", "") ||
         matches(r, "Bad repeat count in item ", " of list input") ||
         matches(r, "Zero repeat count in item ", " of list input") ||
         matches(r, "Repeat count overflow in item ", " of list input");
}

// A value written with digits, compared with strtof on the same number spelled the C library's
// way (e exponent, no lone point).
void check_conversion(std::string_view token) {
  if (token.empty() || token.size() > 2000)
    return;
  if (token.find_first_not_of("0123456789.+-eEdD") != std::string_view::npos)
    return;
  const std::optional<real> ours = lf::parse_real_text(token);
  if (!ours)
    return;
  std::string spelled;
  bool digits = false;
  bool in_exponent = false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    if (c >= '0' && c <= '9' && !in_exponent)
      digits = true;
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
      spelled += 'e';
      in_exponent = true;
      continue;
    }
    if ((c == '+' || c == '-') && i > 0 && !in_exponent) {
      spelled += 'e';
      in_exponent = true;
    }
    spelled += c;
  }
  real expected = 0.0f;
  if (digits) {
    char* end = nullptr;
    expected = std::strtof(spelled.c_str(), &end);
    check(end == spelled.c_str() + spelled.size(), "strtof refused a value the reader took");
  } else if (token[0] == '-') {
    expected = -0.0f;
  }
  check(std::bit_cast<std::uint32_t>(*ours) == std::bit_cast<std::uint32_t>(expected),
        "real value differs from strtof");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lf::StringSource whole(text);
  const Trace one = run_reads(whole);
  lf::StringSource pieces(text, 1 + size % 5);
  const Trace many = run_reads(pieces);
  check(one == many, "reads differ between one buffer and many");
  if (one.error)
    check(known_reason(*one.error), "unknown reason text");
  // Every value of the text that is a number written with digits.
  std::size_t at = 0;
  for (int count = 0; count < 64 && at < text.size(); ++count) {
    const std::size_t end = std::min(text.find_first_of(" \t\r\n,;/", at), text.size());
    check_conversion(text.substr(at, end - at));
    at = end + 1;
  }
  return 0;
}
