// Placeholder interpreter: writes each literal-free statement as one empty line.
#include "report/output.h"

namespace lf {

namespace {
int g_channel = kConsoleChannel;
}

void begin_output(int id, std::string_view, std::source_location where) {
  g_channel = id;
  set_statement_locus(where);
}
void begin_output(int id, std::source_location where) {
  g_channel = id;
  set_statement_locus(where);
}
void put_integer(integer) {}
void put_real(real) {}
void put_complex(Complex) {}
void end_output() {
  write_line(g_channel, "");
  end_statement(g_channel);
}

}  // namespace lf
