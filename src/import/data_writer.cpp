// The data file's text from a mapped network: the texts the mapping chose, laid out one record
// a line in the order the program reads them (header, lines, buses).

#include "import/data_writer.h"

namespace lf::importer {

namespace {

// The text is made in two passes, the first counting its bytes: a number of the case may be a
// hundred megabytes, and a string grown by doubling would hold it twice at each move.
class DataText {
 public:
  explicit DataText(std::string* out) : out_(out) {}

  DataText& operator<<(std::string_view piece) {
    if (out_)
      out_->append(piece);
    else
      size_ += piece.size();
    return *this;
  }
  DataText& operator<<(long long n) { return *this << std::string_view(std::to_string(n)); }
  // A complex value as the program reads one: "(re,im)", no blanks, so that a record is a list
  // of items the program's free-form reader splits at the blanks.
  DataText& pair(std::string_view re, std::string_view im) {
    return *this << "(" << re << "," << im << ")";
  }
  std::size_t size() const { return size_; }

 private:
  std::string* out_;
  std::size_t size_ = 0;
};

void lay_out(const DataNetwork& net, DataText& text) {
  text << static_cast<long long>(net.buses.size()) << " "
       << static_cast<long long>(net.lines.size()) << " " << net.tol << " " << net.pbase << " "
       << net.icom << "\n";
  // The line records come before the bus records: the program reads them in that order.
  for (const DataLine& l : net.lines) {
    text << l.pl << " " << l.ql << " ";
    text.pair(l.r, l.x) << " ";
    text.pair("0", l.b_half) << "\n";  // the case format's lines have no shunt conductance
  }
  for (const DataBus& b : net.buses) {
    text.pair(b.pg, b.qg) << " ";
    text.pair(b.pd, b.qd) << " ";
    text.pair(b.vre, b.vim) << " " << b.itip << "\n";
  }
}

}  // namespace

std::string write_data_file(const DataNetwork& net) {
  DataText count(nullptr);
  lay_out(net, count);
  std::string text;
  text.reserve(count.size());
  DataText write(&text);
  lay_out(net, write);
  return text;
}

}  // namespace lf::importer
