#include "input/lei.h"

#include <initializer_list>
#include <source_location>
#include <string>

#include "control/pause.h"
#include "control/run_end.h"
#include "input/data_channel.h"
#include "input/echo.h"
#include "input/list_reader.h"
#include "network/storage.h"
#include "report/channel.h"

namespace lf {

namespace {

// Open until the end of the run.
DataChannel g_data;

// One read statement on the data channel; a failure ends the run, naming the statement.
// Returns the statement's place, for the checks that follow it.
std::source_location read_list(ListReader& reader, std::initializer_list<ListItem> items,
                               std::source_location where = std::source_location::current()) {
  const auto error = reader.read(items);
  // A failed read of the file itself comes first: what the reader made of it is beside the point.
  if (!g_data.failure().empty())
    failure_report(kDataChannel, g_data.file_name(), g_data.failure(), where);
  if (error)
    failure_report(kDataChannel, g_data.file_name(), *error, where);
  return where;
}

// The storage holds 15 buses and 15 lines: a value that would reach past it ends the run.
void check_capacity(bool fits, const std::string& reason, std::source_location where) {
  if (!fits)
    failure_report(kDataChannel, g_data.file_name(), reason, where);
}

bool within_capacity(integer bus) {
  return bus >= 1 && bus <= kMaxBus;
}

}  // namespace

void lei(integer& n, real& tol, integer& icom) {
  // The header: n inte tol pbase icom. Then one record per line and one per bus; the line
  // table is printed between them and the bus table (with the per-unit conversion) after.
  const std::string open_failure = g_data.open(kDataFileName);
  if (!open_failure.empty())
    failure_report(kDataChannel, "", open_failure);
  ListReader reader(g_data);

  const auto header = read_list(reader, {&n, &c7.inte, &tol, &c7.pbase, &icom});
  check_capacity(n <= kMaxBus,
                 "Number of buses " + std::to_string(n) + " exceeds the capacity of 15", header);
  check_capacity(c7.inte <= kMaxLine,
                 "Number of lines " + std::to_string(c7.inte) + " exceeds the capacity of 15",
                 header);
  check_capacity(within_capacity(icom),
                 "Slack bus " + std::to_string(icom) + " lies outside buses 1 to 15", header);

  const integer lines = c7.inte;
  for (integer i = 1; i <= lines; ++i) {
    const auto record = read_list(reader, {&c2.pl(i), &c2.ql(i), &c2a.zl(i), &c2a.ysh(i)});
    check_capacity(within_capacity(c2.pl(i)),
                   "Sending-end bus " + std::to_string(c2.pl(i)) + " of line " + std::to_string(i) +
                       " lies outside buses 1 to 15",
                   record);
    check_capacity(within_capacity(c2.ql(i)),
                   "Receiving-end bus " + std::to_string(c2.ql(i)) + " of line " +
                       std::to_string(i) + " lies outside buses 1 to 15",
                   record);
  }
  print_line_table();

  const integer buses = n;
  for (integer i = 1; i <= buses; ++i) {
    read_list(reader, {&c4.sg(i), &c4.sc(i), &c5.vo(i), &c12.itip(i)});
  }
  print_bus_table(n);
  pause_point();
}

}  // namespace lf
