/*
 * Collects the voltages after each sweep, and the terms of one requested sweep, as raw bytes in
 * memory, and writes both out once the iteration is over. Constructing the log also constructs its
 * SweepTerms, which reads the request at that moment. From then on each call appends to a buffer,
 * so the order in which the solver calls is itself the file layout.
 */
#include "solver/sweep_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "network/storage.h"
#include "solver/gauss.h"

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

void put(std::vector<unsigned char>& bytes, Complex z) {
  put(bytes, z.re);
  put(bytes, z.im);
}

void write_file(const char* name, const std::vector<unsigned char>& bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return;
  std::size_t done = 0;
  // write may take fewer bytes than offered, so each pass resumes at done.
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0)
      break;
    done += static_cast<std::size_t>(written);
  }
  ::close(fd);
}

}  // namespace

SweepTerms::SweepTerms(integer n, real tol) : n_(n), tol_(tol) {
  const int fd = ::open(kTermsRequestFile, O_RDONLY);
  if (fd < 0)
    return;
  // Zero-filled and read one byte short, so strtol meets a terminating NUL.
  char text[64] = {};
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0)
    return;
  char* end = nullptr;
  const long k = std::strtol(text, &end, 10);
  char* after = nullptr;
  const long i = std::strtol(end, &after, 10);
  // strtol leaves its end pointer at the start when it finds no number: "12 3" gives k = 12, i =
  // 3, while "12" gives after == end and sweep_ stays 0, which matches no sweep.
  if (end == text || after == end || k < 1 || k > kMaxSweeps || i < 0 || i > kMaxBus)
    return;
  sweep_ = static_cast<integer>(k);
  bus_ = static_cast<integer>(i);
}

void SweepTerms::bus(integer i, Complex pot) {
  // Kept because diagonal is not passed the bus number.
  current_ = i;
  ++buses_;
  put(bus_bytes_, i);
  put(bus_bytes_, c12.itip(i));
  put(bus_bytes_, c5.vo(i));
  put(bus_bytes_, c4.sg(i));
  put(bus_bytes_, c4.sc(i));
  put(bus_bytes_, pot);
}

void SweepTerms::weighted(integer j, Complex q, Complex vo, Complex p, Complex s) {
  put(bus_bytes_, j);
  put(bus_bytes_, q);
  put(bus_bytes_, vo);
  put(bus_bytes_, p);
  put(bus_bytes_, s);
}

void SweepTerms::diagonal(Complex w, Complex u, Complex v) {
  put(bus_bytes_, c1.ybus(current_, current_));
  put(bus_bytes_, w);
  put(bus_bytes_, u);
  put(bus_bytes_, v);
}

void SweepTerms::injected(integer k, Complex yb, Complex vk, Complex t, Complex pq) {
  put(bus_bytes_, k);
  put(bus_bytes_, yb);
  put(bus_bytes_, vk);
  put(bus_bytes_, t);
  put(bus_bytes_, pq);
}

void SweepTerms::regulated(real qrk, Complex sg, real va, real m, Complex v) {
  put(bus_bytes_, qrk);
  put(bus_bytes_, sg);
  put(bus_bytes_, va);
  put(bus_bytes_, m);
  put(bus_bytes_, v);
}

// Reached for every swept bus even when the request names one, since told_measure does not ask
// wants.
void SweepTerms::change(integer i, Complex d, Complex er) {
  ++changes_;
  put(change_bytes_, i);
  put(change_bytes_, d);
  put(change_bytes_, er);
}

void SweepTerms::measure(Complex er, real err) {
  made_ = true;
  put(change_bytes_, er);
  put(change_bytes_, err);
}

void SweepTerms::write() const {
  if (sweep_ == 0)
    return;
  std::vector<unsigned char> bytes;
  put(bytes, sweep_);
  put(bytes, n_);
  put(bytes, tol_);
  // put takes its width from the argument's type; a bool would not fill the four bytes.
  put(bytes, integer{made_ ? 1 : 0});
  put(bytes, buses_);
  bytes.insert(bytes.end(), bus_bytes_.begin(), bus_bytes_.end());
  // If the run stops after sweep 12 and 20 was requested, only the five leading values, 20 bytes,
  // are written.
  if (made_) {
    put(bytes, changes_);
    bytes.insert(bytes.end(), change_bytes_.begin(), change_bytes_.end());
  }
  write_file(kTermsFile, bytes);
}

SweepLog::SweepLog(integer n, real tol) : n_(n), terms_(n, tol) {
  put(bytes_, tol);
  put(bytes_, n);
}

// Each record takes 8 + 8n bytes, 32 for three buses.
void SweepLog::operator()(integer k, real err) {
  put(bytes_, k);
  put(bytes_, err);
  for (integer i = 1; i <= n_; ++i) {
    put(bytes_, c6.v(i).re);
    put(bytes_, c6.v(i).im);
  }
}

void SweepLog::write() const {
  write_file(kSweepLogFile, bytes_);
  terms_.write();
}

}  // namespace lf
