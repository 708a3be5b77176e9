// The data file's text from a mapped network: the texts the mapping chose, laid out one record
// a line in the order the program reads them (header, lines, buses).

#include "import/data_writer.h"

namespace lf::importer {

namespace {

// A complex value as the program reads one: "(re,im)", no blanks, so that a record is a list
// of items the program's free-form reader splits at the blanks.
std::string pair(const std::string& re, const std::string& im) {
  return "(" + re + "," + im + ")";
}

}  // namespace

std::string write_data_file(const DataNetwork& net) {
  std::string text = std::to_string(net.buses.size()) + " " + std::to_string(net.lines.size()) +
                     " " + net.tol + " " + net.pbase + " " + std::to_string(net.icom) + "\n";
  // The line records come before the bus records: the program reads them in that order.
  for (const DataLine& l : net.lines) {
    text += std::to_string(l.pl) + " " + std::to_string(l.ql) + " " + pair(l.r, l.x) + " " +
            pair("0", l.b_half) + "\n";  // the case format's lines have no shunt conductance
  }
  for (const DataBus& b : net.buses) {
    text += pair(b.pg, b.qg) + " " + pair(b.pd, b.qd) + " " + pair(b.vre, b.vim) + " " +
            std::to_string(b.itip) + "\n";
  }
  return text;
}

}  // namespace lf::importer
