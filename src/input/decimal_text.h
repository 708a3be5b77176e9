#pragma once
// A real's decimal digits as they are scanned, rounded once to the nearest binary32.

#include <cstdint>

#include "network/numeric.h"

namespace lf {

/// The significant digits of a real's mantissa and its decimal exponent: value = 0.d1d2... x
/// 10^exponent. A binary32 halfway point has at most 112 significant digits, so keeping 120 and
/// one sticky digit standing for every dropped nonzero one rounds exactly like the full text.
class DecimalText {
 public:
  void integer_digit(int c) {
    if (count_ == 0 && c == '0')
      return;
    push(c);
    ++exponent_;
  }
  void fraction_digit(int c) {
    if (count_ == 0 && c == '0') {
      --exponent_;
      return;
    }
    push(c);
  }
  void add_exponent(std::int64_t e) { exponent_ += e; }

  /// Rounds once to the nearest binary32, ties to even; out of range gives an infinity or zero.
  [[nodiscard]] real to_real() const;

 private:
  static constexpr int kKeep = 120;

  void push(int c) {
    if (count_ < kKeep) {
      digits_[count_++] = static_cast<char>(c);
    } else if (c != '0') {
      sticky_ = true;
    }
  }

  char digits_[kKeep];
  int count_ = 0;
  bool sticky_ = false;
  std::int64_t exponent_ = 0;
};

}  // namespace lf
