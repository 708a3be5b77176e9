/*
 * Appends raw values to one byte buffer: the constructor puts the header, each call a record of 8
 * + 8n bytes, and write sends the buffer out whole. Nothing separates the records, so a reader
 * needs n from the header to find where each begins.
 */
#include "solver/sweep_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "network/storage.h"

namespace lf {

namespace {

static_assert(sizeof(integer) == 4 && sizeof(real) == 4, "the page reads 32-bit records");

// WebAssembly is little-endian, so the bytes of a value are already the file's.
template <class T>
void put(std::vector<unsigned char>& bytes, T value) {
  unsigned char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  bytes.insert(bytes.end(), raw, raw + sizeof value);
}

}  // namespace

SweepLog::SweepLog(integer n, real tol) : n_(n) {
  put(bytes_, tol);
  put(bytes_, n);
}

void SweepLog::operator()(integer k, real err) {
  put(bytes_, k);
  put(bytes_, err);
  for (integer i = 1; i <= n_; ++i) {
    put(bytes_, c6.v(i).re);
    put(bytes_, c6.v(i).im);
  }
}

void SweepLog::write() const {
  const int fd = ::open(kSweepLogFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return;
  std::size_t done = 0;
  while (done < bytes_.size()) {
    // The system may take fewer bytes than offered, so the next call resumes at done.
    const ssize_t written = ::write(fd, bytes_.data() + done, bytes_.size() - done);
    if (written <= 0)
      break;
    done += static_cast<std::size_t>(written);
  }
  ::close(fd);
}

}  // namespace lf
