#pragma once
// The bytes that a read of the data file takes its values from: a buffer that the concrete
// source refills (the data channel from its file, StringSource from memory).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace lf {

/// Bytes read one at a time through a buffer that the concrete source refills.
class ByteSource {
 public:
  static constexpr int kEnd = -1;

  virtual ~ByteSource() = default;

  int peek() {
    if (pos_ == end_ && !fill())
      return kEnd;
    return *pos_;
  }
  int get() {
    const int c = peek();
    if (c != kEnd)
      ++pos_;
    return c;
  }

  /// The reason text of a failed refill (empty while none failed); a failed source reads as
  /// ended from then on.
  const std::string& failure() const { return failure_; }

 protected:
  /// Makes [pos_, end_) the next bytes; false at the end (or after a failure).
  virtual bool refill() = 0;
  void set_window(const unsigned char* begin, const unsigned char* end) {
    pos_ = begin;
    end_ = end;
  }
  void set_failure(std::string reason) { failure_ = std::move(reason); }

 private:
  bool fill() {
    if (ended_)
      return false;
    if (refill() && pos_ != end_)
      return true;
    ended_ = true;
    return false;
  }

  const unsigned char* pos_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool ended_ = false;
  std::string failure_;
};

/// A source over bytes in memory (tests, benchmarks and the fuzz target), handed over whole or
/// `chunk` bytes at a time, as the data channel's buffer hands over a file at its seams.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view text, std::size_t chunk = 0)
      : text_(text), chunk_(chunk == 0 ? text.size() : chunk) {}

 protected:
  bool refill() override;

 private:
  std::string_view text_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

}  // namespace lf
