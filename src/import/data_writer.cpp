#include "import/data_writer.h"

namespace lf::importer {

namespace {

std::string pair(const std::string& re, const std::string& im) {
  return "(" + re + "," + im + ")";
}

}  // namespace

std::string write_data_file(const DataNetwork& net) {
  std::string text = std::to_string(net.buses.size()) + " " + std::to_string(net.lines.size()) +
                     " " + net.tol + " " + net.pbase + " " + std::to_string(net.icom) + "\n";
  for (const DataLine& l : net.lines) {
    text += std::to_string(l.pl) + " " + std::to_string(l.ql) + " " + pair(l.r, l.x) + " " +
            pair("0", l.b_half) + "\n";
  }
  for (const DataBus& b : net.buses) {
    text += pair(b.pg, b.qg) + " " + pair(b.pd, b.qd) + " " + pair(b.vre, b.vim) + " " +
            std::to_string(b.itip) + "\n";
  }
  return text;
}

}  // namespace lf::importer
