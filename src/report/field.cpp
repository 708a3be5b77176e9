#include "report/field.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace lf {

namespace {

// A 32-bit float has at most 9 significant digits of its own, but its exact expansion may run
// to over a hundred; 23 exact, correctly rounded digits decide every field short of 22 digits.
constexpr int kSignificantDigits = 23;

std::string asterisks(int w) {
  return std::string(static_cast<std::size_t>(w), '*');
}

std::string right_justified(const std::string& text, int w) {
  const int length = static_cast<int>(text.size());
  if (length > w)
    return asterisks(w);
  return std::string(static_cast<std::size_t>(w - length), ' ') + text;
}

// The field of a NaN or an infinity.
std::string special_field(real value, int w) {
  if (std::isnan(value))
    return right_justified("NaN", w);  // never signed
  const char* sign = std::signbit(value) ? "-" : "+";
  if (w >= 9)
    return right_justified(std::string(sign) + "Infinity", w);
  return right_justified(std::string(sign) + "Inf", w);
}

// The 23 leading digits D1..D23 of a > 0 and its power of ten E, a = 0.D1D2...D23 x 10^E.
// The float widens exactly to double; scientific to_chars with 22 decimals is exact and
// correctly rounded (ties to even): "d.dddddddddddddddddddddde+XX".
void significant_digits(real a, std::string& digits, int& e) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(a),
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const char* end = result.ptr;
  digits.assign(1, text[0]);
  const char* p = text + 2;  // past "d."
  while (*p != 'e')
    digits += *p++;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  e = exponent + 1;
}

}  // namespace

std::string integer_field(integer value, int w) {
  // Digits of the magnitude in 64 bits, so that the most negative value also has them.
  const std::int64_t wide = value;
  const std::uint64_t magnitude =
      wide < 0 ? static_cast<std::uint64_t>(-wide) : static_cast<std::uint64_t>(wide);
  std::string text = std::to_string(magnitude);
  if (wide < 0)
    text.insert(text.begin(), '-');
  return right_justified(text, w);
}

std::string decimal_field(real value, int w, int d) {
  // Fw.d on the exact value of the float, with s its sign bit and a its magnitude:
  //   digits   a = 0.D1...D23 x 10^E, 23 significant digits, ties to even (a = 0: E = 0)
  //   places   E >= 0: nbefore = E, nzero = 0, nafter = d
  //            E <  0: nbefore = 0, nzero = min(-E, d), nafter = d - nzero
  //   round    keep k = nbefore + nafter digits; D(k+1) >= 5 adds one unit in the place of Dk,
  //            a carry past D1 takes the last zero or adds a digit before the point;
  //            k = 0: one unit in the d-th decimal when -E = d and D1 >= 5
  //   width    b = w - (s + nbefore + 1 + nzero + nafter); b < 0 gives asterisks; a 0 goes
  //            before the point when nbefore = 0 and b >= 1
  //   text     b blanks, '-', '0', nbefore digits, '.', nzero zeros, nafter digits
  if (std::isnan(value) || std::isinf(value))
    return special_field(value, w);
  const bool s = std::signbit(value);
  const real a = std::fabs(value);

  std::string digits(kSignificantDigits, '0');
  int e = 0;
  if (a != 0.0f)
    significant_digits(a, digits, e);

  int nbefore = 0, nzero = 0, nafter = d;
  if (e >= 0) {
    nbefore = e;
  } else {
    nzero = std::min(-e, d);
    nafter = d - nzero;
  }
  const int k = nbefore + nafter;
  if (k > static_cast<int>(digits.size()))
    digits.resize(static_cast<std::size_t>(k), '0');

  // The k kept digits; a carry past D1 puts a 1 in front of them.
  std::string kept = digits.substr(0, static_cast<std::size_t>(k));
  bool carry_out = false;
  if (k >= 1 && k < kSignificantDigits) {
    if (digits[static_cast<std::size_t>(k)] >= '5') {
      int i = k - 1;
      while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
        kept[static_cast<std::size_t>(i)] = '0';
        --i;
      }
      if (i >= 0) {
        ++kept[static_cast<std::size_t>(i)];
      } else {
        carry_out = true;
      }
    }
  } else if (k == 0) {
    carry_out = a != 0.0f && -e == d && digits[0] >= '5';
  }
  if (carry_out) {
    kept.insert(kept.begin(), '1');
    if (nzero > 0) {
      --nzero;
      ++nafter;
    } else {
      ++nbefore;
    }
  }

  int b = w - ((s ? 1 : 0) + nbefore + 1 + nzero + nafter);
  if (b < 0)
    return asterisks(w);
  const bool leading_zero = nbefore == 0 && b >= 1;
  if (leading_zero)
    --b;

  std::string text(static_cast<std::size_t>(b), ' ');
  text.reserve(static_cast<std::size_t>(w));
  if (s)
    text += '-';
  if (leading_zero)
    text += '0';
  text.append(kept, 0, static_cast<std::size_t>(nbefore));
  text += '.';
  text.append(static_cast<std::size_t>(nzero), '0');
  text.append(kept, static_cast<std::size_t>(nbefore), std::string::npos);
  return text;
}

}  // namespace lf
