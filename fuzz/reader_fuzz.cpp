// Fuzz target for the data file reader: the one reader of the network, with every check, over
// arbitrary bytes. Checks that a run never crashes, that the reader agrees with itself whether
// the file comes in one piece or in small buffer refills, that every failure carries one of the
// known reason texts, that every network it accepts is sound, and that a real value converts
// exactly as the C library's correctly rounding strtof.
//
// Built with clang++ -fsanitize=fuzzer,address,undefined by scripts/fuzz; the seed corpus in
// fuzz/corpus/ is replayed through the same entry point by the input tests.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/lei.h"
#include "input/list_reader.h"
#include "network/storage.h"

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
  unsigned error_line = 0;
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

// The storage areas as the reads left them, at full capacity.
void record_storage(Trace& t) {
  record(t, lf::c7.inte);
  record(t, lf::c7.pbase);
  for (integer i = 1; i <= lf::kMaxLine; ++i) {
    record(t, lf::c2.pl(i));
    record(t, lf::c2.ql(i));
    record(t, lf::c2a.zl(i));
    record(t, lf::c2a.ysh(i));
  }
  for (integer i = 1; i <= lf::kMaxBus; ++i) {
    record(t, lf::c4.sg(i));
    record(t, lf::c4.sc(i));
    record(t, lf::c5.vo(i));
    record(t, lf::c12.itip(i));
  }
}

// A network the reader accepted must be sound, checked here from the storage alone: the
// ranges, the line ends, the types and voltages, and a path from every bus to the slack bus.
void check_sound(integer n, integer icom) {
  using namespace lf;
  check(n >= 1 && n <= kMaxBus && c7.inte >= 0 && c7.inte <= kMaxLine, "n or inte accepted");
  check(std::isfinite(c7.pbase) && c7.pbase > 0.0f, "pbase accepted");
  check(icom >= 1 && icom <= n, "icom accepted");
  bool reached[kMaxBus + 1] = {};
  reached[icom] = true;
  for (integer l = 1; l <= c7.inte; ++l) {
    check(c2.pl(l) >= 1 && c2.pl(l) <= n && c2.ql(l) >= 1 && c2.ql(l) <= n, "line end accepted");
    check(c2.pl(l) != c2.ql(l), "line from a bus to itself accepted");
    check(c2a.zl(l).re != 0.0f || c2a.zl(l).im != 0.0f, "zero impedance accepted");
  }
  for (integer round = 0; round < n; ++round) {
    for (integer l = 1; l <= c7.inte; ++l) {
      if (reached[c2.pl(l)] || reached[c2.ql(l)])
        reached[c2.pl(l)] = reached[c2.ql(l)] = true;
    }
  }
  for (integer i = 1; i <= n; ++i) {
    check((c12.itip(i) == 0) == (i == icom), "bus type accepted");
    check(c5.vo(i).re != 0.0f || c5.vo(i).im != 0.0f, "zero voltage accepted");
    check(reached[i], "bus without a path to the slack bus accepted");
  }
}

// The one reader of the network, with every check, into fresh storage (no report, no exit).
Trace run_reads(lf::ByteSource& source) {
  Trace t;
  lf::clear_storage();
  integer n = 0, icom = 0;
  real tol = 0;
  if (const auto failure = lf::read_network(source, n, tol, icom)) {
    t.error = failure->reason;
    t.error_line = failure->where.line();
  } else {
    check_sound(n, icom);
  }
  record(t, n);
  record(t, tol);
  record(t, icom);
  record_storage(t);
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
  // The checks of the values read.
  for (const char* check : {"Number of buses ", "Number of lines ", "Base power ", "Slack bus ",
                            "Sending-end bus ", "Receiving-end bus ", "Line ", "Bus "}) {
    if (r.starts_with(check))
      return true;
  }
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
