#include "input/decimal_text.h"

#include <cfloat>
#include <charconv>
#include <limits>
#include <system_error>

#include "network/nearest_binary.h"

namespace lf {

real DecimalText::to_real() const {
  constexpr real kInf = std::numeric_limits<real>::infinity();
  if (count_ == 0)
    return 0.0f;
  // 0.d x 10^e lies in [10^(e-1), 10^e): from e = 40 on above the largest float, up to
  // e = -46 below half the smallest subnormal.
  if (exponent_ > 39)
    return kInf;
  if (exponent_ < -46)
    return 0.0f;
  // Short numbers, the common case: at most 8 digits make an integer D of at most 2^24 and
  // 10^q for q <= 10 is a float too (5^10 < 2^24), so D * 10^q or D / 10^q in float is one
  // correctly rounded operation on two exact operands.
  if (count_ <= 8 && !sticky_ && FLT_EVAL_METHOD == 0) {
    std::int32_t d = 0;
    for (int i = 0; i < count_; ++i)
      d = d * 10 + (digits_[i] - '0');
    const std::int64_t q = exponent_ - count_;  // value = D x 10^q
    if (d <= (1 << 24) && q >= -10 && q <= 10) {
      static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                          1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
      const float whole = static_cast<float>(d);
      return q >= 0 ? whole * kPowers[q] : whole / kPowers[-q];
    }
  }
  char text[kKeep + 16];
  int used = 0;
  for (int i = 0; i < count_; ++i)
    text[used++] = digits_[i];
  if (sticky_)
    text[used++] = '1';
  text[used++] = 'e';
  // The exponent has at most four characters here (exponent_ within -46..39, used at most
  // kKeep + 2), so the text always takes it.
  const auto scale = exponent_ - used + 1;
  const auto done = std::to_chars(text + used, text + sizeof text, scale);
  real value = 0.0f;
  // Out of float's range from_chars gives no value (the C library gives the infinity or zero
  // itself): an infinity or zero, as the exponent says.
  if (read_nearest(text, done.ptr, value, std::chars_format::scientific) ==
      std::errc::result_out_of_range)
    return exponent_ > 0 ? kInf : 0.0f;
  return value;
}

}  // namespace lf
