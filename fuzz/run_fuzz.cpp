// Fuzz target for the whole calculation: a data file through the one reader of the network with
// every check, the per-unit conversion, the matrix, at most 50 sweeps, the voltage report and
// the line flows, with every report rendered into memory. Nothing waits for the operator and
// nothing ends the process: the stages are called through what lei, ynodo and gauss do
// without their pauses and ends of the run (read_and_echo_network, build_and_print_ybus,
// iterate and print_iteration_voltages), then poten.
// Checks that nothing crashes (the sanitizers watch the arithmetic and every index) and that the
// console holds whole CR LF lines, none ending in a blank.
//
// The voltage report and the flows are rendered after every end of the iteration, not only
// after convergence, so that the renderers meet whatever values a sweep can leave.
//
// Built with clang++ -fsanitize=fuzzer,address,undefined by scripts/fuzz; the seed corpus in
// fuzz/run_corpus/ is replayed through the same entry point by the test suite.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "flows/poten.h"
#include "input/lei.h"
#include "network/fpenv.h"
#include "network/storage.h"
#include "report/channel.h"
#include "solver/gauss.h"
#include "solver/ynodo.h"

namespace {

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "run_fuzz: %s\n", what);
  std::abort();
}

// The console's bytes live in an anonymous memory file, emptied for every input. The results
// channel is never opened: its statements are rendered all the same and their bytes dropped.
int memory_console() {
  static const int fd = ::memfd_create("console", 0);
  check(fd >= 0, "memfd_create failed");
  check(::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0, "cannot empty the console");
  return fd;
}

std::string console_bytes(int fd) {
  std::string bytes;
  char chunk[8192];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
    check(got >= 0, "cannot read the console back");
    if (got == 0)
      return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    at += got;
  }
}

void check_lines(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    check(end != std::string_view::npos, "console line without CR LF");
    const std::string_view line = bytes.substr(start, end - start);
    check(line.find_first_of("\r\n") == std::string_view::npos, "bare CR or LF in a line");
    check(line.empty() || line.back() != ' ', "console line ending in a blank");
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lf;
  if (!fix_floating_point_environment())
    std::abort();  // the figures would not be the program's
  clear_storage();
  const int console = memory_console();
  connect_console(console);

  StringSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  integer n = 0;
  real tol = 0.0f;
  integer icom = 0;
  if (!read_and_echo_network(source, n, tol, icom)) {
    build_and_print_ybus(n);
    const GaussOutcome out = iterate(n, tol, icom, 50);
    check(out.k <= 50, "more sweeps than the bound");
    print_iteration_voltages(n, out);
    poten();
  }
  close_all_channels();
  reset_channels_for_test();
  check_lines(console_bytes(console));
  return 0;
}
