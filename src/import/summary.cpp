#include "import/summary.h"

namespace lf::importer {

std::string write_summary(const Conversion& conversion) {
  const DataNetwork& net = conversion.network;
  std::string regulated;
  bool renumbered = false;
  for (std::size_t i = 0; i < net.buses.size(); ++i) {
    if (net.buses[i].itip == 2)
      regulated.append(" ").append(std::to_string(i + 1));
    if (net.buses[i].case_bus != static_cast<long long>(i + 1))
      renumbered = true;
  }
  const DataBus& slack = net.buses[static_cast<std::size_t>(net.icom - 1)];
  std::string text = "buses " + std::to_string(net.buses.size()) + ", lines " +
                     std::to_string(net.lines.size()) + ", slack bus " + std::to_string(net.icom);
  if (slack.case_bus != net.icom)
    text += " (case bus " + std::to_string(slack.case_bus) + ")";
  text += "\nregulated buses:" + (regulated.empty() ? std::string(" none") : regulated) + "\n";
  if (renumbered) {
    text += "bus map (data file -> case):";
    for (std::size_t i = 0; i < net.buses.size(); ++i)
      text.append(" ")
          .append(std::to_string(i + 1))
          .append("->")
          .append(std::to_string(net.buses[i].case_bus));
    text += "\n";
  }
  for (const std::string& note : conversion.notes)
    text += note + "\n";
  return text;
}

}  // namespace lf::importer
