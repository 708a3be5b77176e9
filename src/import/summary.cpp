// The summary of an import and the bounded list of a refused one's refusals; both go to
// standard error, one line each.

#include "import/summary.h"

#include <algorithm>
#include <utility>

namespace lf::importer {

std::string write_summary(const Conversion& conversion) {
  const DataNetwork& net = conversion.network;
  std::string regulated;
  for (std::size_t i = 0; i < net.buses.size(); ++i) {
    if (net.buses[i].itip == 2)
      regulated.append(" ").append(std::to_string(i + 1));
  }
  // The slack bus by both numbers when they differ: the report names the data file's.
  const DataBus& slack = net.buses[static_cast<std::size_t>(net.icom - 1)];
  std::string text = "buses " + std::to_string(net.buses.size()) + ", lines " +
                     std::to_string(net.lines.size()) + ", slack bus " + std::to_string(net.icom);
  if (slack.case_bus != net.icom)
    text += " (case bus " + std::to_string(slack.case_bus) + ")";
  text += "\nregulated buses:" + (regulated.empty() ? std::string(" none") : regulated) + "\n";
  // Always shown, renumbered or not: the report names buses by the data file's numbers, and
  // the user knows them by the case's.
  text += "bus map (data-file bus -> case bus):";
  for (std::size_t i = 0; i < net.buses.size(); ++i)
    text.append(" ")
        .append(std::to_string(i + 1))
        .append("->")
        .append(std::to_string(net.buses[i].case_bus));
  text += "\n";
  for (const std::string& note : conversion.notes)
    text += note + "\n";
  return text;
}

std::vector<std::string> refusal_lines(const Conversion& conversion) {
  const std::vector<std::string>& all = conversion.refusals;
  const std::vector<std::string>& kinds = conversion.refusal_kinds;
  std::size_t listed = kListedRefusals;
  if (!kinds.empty() && kinds.front() == "capacity")
    ++listed;
  // The capacity refusal is the reason that matters first; it does not take a place of the
  // twenty, which name rows.
  std::vector<std::string> lines(
      all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(listed, all.size())));
  if (all.size() <= listed)
    return lines;
  // The rest by kind, in the order each kind first appears.
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (std::size_t k = listed; k < all.size(); ++k) {
    const std::string kind = k < kinds.size() ? kinds[k] : "other";
    bool found = false;
    for (auto& [name, count] : counts) {
      if (name == kind) {
        ++count;
        found = true;
      }
    }
    if (!found)
      counts.emplace_back(kind, 1);
  }
  std::string rest = "and " + std::to_string(all.size() - listed) + " more:";
  for (std::size_t k = 0; k < counts.size(); ++k)
    rest += (k == 0 ? " " : ", ") + std::to_string(counts[k].second) + " " + counts[k].first;
  lines.push_back(rest);
  return lines;
}

}  // namespace lf::importer
