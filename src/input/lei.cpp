// The reads of the data file with their checks, and lei, which prints the echo between them.
#include "input/lei.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <source_location>
#include <string>
#include <utility>

#include "control/message_value.h"
#include "control/pause.h"
#include "control/run_end.h"
#include "input/data_channel.h"
#include "input/echo.h"
#include "input/list_reader.h"
#include "network/storage.h"

namespace lf {

namespace {

DataChannel g_data;  // open until the end of the run

// One read statement: its place, which a failure report names, and why it failed, if it did.
struct Read {
  std::source_location where;
  std::optional<std::string> error;
};

Read read_list(ByteSource& source, ListReader& reader, std::initializer_list<ListItem> items,
               std::source_location where = std::source_location::current()) {
  std::optional<std::string> error = reader.read(items);
  // A failed read of the file itself comes first: what the reader made of it is beside the point.
  if (!source.failure().empty())
    error = source.failure();
  return {where, std::move(error)};
}

// Why a check refuses a record, or nothing.
using Refusal = std::optional<std::string>;

std::string outside_buses(integer n) {
  return " lies outside buses 1 to " + std::to_string(n);
}

// The storage holds 15 buses and 15 lines: the checks of n and inte come before anything
// lands past it.
Refusal header_refusal(integer n, integer inte, real pbase, integer icom) {
  if (n < 1)
    return "Number of buses " + std::to_string(n) + " is less than 1";
  if (n > kMaxBus)
    return "Number of buses " + std::to_string(n) + " exceeds the capacity of 15";
  if (inte < 0)
    return "Number of lines " + std::to_string(inte) + " is negative";
  if (inte > kMaxLine)
    return "Number of lines " + std::to_string(inte) + " exceeds the capacity of 15";
  if (!(std::isfinite(pbase) && pbase > 0.0f))
    return "Base power " + exponent_text(pbase, true) + " is not a positive finite number";
  if (icom < 1 || icom > n)
    return "Slack bus " + std::to_string(icom) + outside_buses(n);
  return std::nullopt;
}

Refusal line_refusal(integer l, integer n) {
  const integer from = c2.pl(l);
  const integer to = c2.ql(l);
  const auto of_line = [l] { return " of line " + std::to_string(l); };
  if (from < 1 || from > n)
    return "Sending-end bus " + std::to_string(from) + of_line() + outside_buses(n);
  if (to < 1 || to > n)
    return "Receiving-end bus " + std::to_string(to) + of_line() + outside_buses(n);
  if (from == to)
    return "Line " + std::to_string(l) + " joins bus " + std::to_string(from) + " to itself";
  if (c2a.zl(l).re == 0.0f && c2a.zl(l).im == 0.0f)
    return "Line " + std::to_string(l) + " has a series impedance of zero";
  return std::nullopt;
}

using Reached = std::array<bool, kMaxBus + 1>;

// The buses that a path of lines joins to icom (the line ends are within 1..n by now).
Reached reached_from(integer icom, integer inte) {
  Reached reached{};
  reached[static_cast<std::size_t>(icom)] = true;
  for (bool grew = true; grew;) {
    grew = false;
    for (integer l = 1; l <= inte; ++l) {
      bool& from = reached[static_cast<std::size_t>(c2.pl(l))];
      bool& to = reached[static_cast<std::size_t>(c2.ql(l))];
      if (from != to) {
        from = to = true;
        grew = true;
      }
    }
  }
  return reached;
}

Refusal bus_refusal(integer i, integer icom, const Reached& reached) {
  const auto bus = [i] { return "Bus " + std::to_string(i); };
  const integer type = c12.itip(i);
  if (i == icom && type != 0) {
    return "Slack bus " + std::to_string(i) + " has type " + std::to_string(type) +
           "; the slack bus must have type 0";
  }
  if (i != icom && type == 0)
    return bus() + " has type 0, but the slack bus is bus " + std::to_string(icom);
  if (c5.vo(i).re == 0.0f && c5.vo(i).im == 0.0f)
    return bus() + " has an initial voltage of zero";
  if (!reached[static_cast<std::size_t>(i)])
    return bus() + " is not connected to the slack bus " + std::to_string(icom);
  return std::nullopt;
}

NetworkReadFailure failure_at(const Read& read, std::string reason) {
  return {std::move(reason), read.where};
}

}  // namespace

std::optional<NetworkReadFailure> NetworkReader::read_header_and_lines(integer& n, real& tol,
                                                                       integer& icom) {
  // The header: n inte tol pbase icom. Then one record per line.
  const Read header = read_list(source_, reader_, {&n, &c7.inte, &tol, &c7.pbase, &icom});
  if (header.error)
    return failure_at(header, *header.error);
  if (Refusal refusal = header_refusal(n, c7.inte, c7.pbase, icom))
    return failure_at(header, *refusal);

  const integer lines = c7.inte;
  for (integer i = 1; i <= lines; ++i) {
    const Read record =
        read_list(source_, reader_, {&c2.pl(i), &c2.ql(i), &c2a.zl(i), &c2a.ysh(i)});
    if (record.error)
      return failure_at(record, *record.error);
    if (Refusal refusal = line_refusal(i, n))
      return failure_at(record, *refusal);
  }
  return std::nullopt;
}

std::optional<NetworkReadFailure> NetworkReader::read_buses(integer n, integer icom) {
  // One record per bus; the line ends are sound by now, so the path search may index by them.
  const Reached reached = reached_from(icom, c7.inte);
  for (integer i = 1; i <= n; ++i) {
    const Read record =
        read_list(source_, reader_, {&c4.sg(i), &c4.sc(i), &c5.vo(i), &c12.itip(i)});
    if (record.error)
      return failure_at(record, *record.error);
    if (Refusal refusal = bus_refusal(i, icom, reached))
      return failure_at(record, *refusal);
  }
  return std::nullopt;
}

std::optional<NetworkReadFailure> read_network(ByteSource& source, integer& n, real& tol,
                                               integer& icom) {
  NetworkReader reader(source);
  if (auto failure = reader.read_header_and_lines(n, tol, icom))
    return failure;
  return reader.read_buses(n, icom);
}

std::optional<NetworkReadFailure> read_and_echo_network(ByteSource& source, integer& n, real& tol,
                                                        integer& icom) {
  NetworkReader reader(source);
  if (auto failure = reader.read_header_and_lines(n, tol, icom))
    return failure;
  print_line_table();
  if (auto failure = reader.read_buses(n, icom))
    return failure;
  print_bus_table(n);
  return std::nullopt;
}

void lei(integer& n, real& tol, integer& icom) {
  const std::string open_failure = g_data.open(kDataFileName);
  if (!open_failure.empty())
    failure_report(kDataChannel, "", open_failure);
  if (const auto failure = read_and_echo_network(g_data, n, tol, icom))
    failure_report(kDataChannel, g_data.file_name(), failure->reason, failure->where);
  pause_point();
}

}  // namespace lf
