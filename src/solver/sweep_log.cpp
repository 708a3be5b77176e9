#include "solver/sweep_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "network/storage.h"

namespace lf {

namespace {

void append(std::string& line, real value) {
  char text[32];
  const int size = std::snprintf(text, sizeof text, " %.9g", static_cast<double>(value));
  line.append(text, static_cast<std::size_t>(size));
}

// Every byte, or as many as the descriptor takes: the drawing is not worth a failed run.
void write_line(int fd, const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(fd, line.data() + done, line.size() - done);
    if (written <= 0)
      return;
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

SweepObserver sweep_log(integer n, real tol) {
  const int fd = ::open(kSweepLogFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return [](integer, real) {};
  // The descriptor stays open to the end of the run: the observer may be the last to write.
  std::string first = "tol";
  append(first, tol);
  first += " buses " + std::to_string(n) + "\n";
  write_line(fd, first);
  return [fd, n](integer k, real err) {
    std::string line = std::to_string(k);
    append(line, err);
    for (integer i = 1; i <= n; ++i) {
      append(line, c6.v(i).re);
      append(line, c6.v(i).im);
    }
    line += '\n';
    write_line(fd, line);
  };
}

}  // namespace lf
