#include "report/field.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace lf {

namespace {

// A 32-bit float has at most 9 significant digits of its own, but its exact expansion may run
// to over a hundred; 23 exact, correctly rounded digits decide every field short of 22 digits.
constexpr int kSignificantDigits = 23;

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL};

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

// Where Fw.d puts the digits: before the point, then zeros, then the digits after them.
struct Places {
  int nbefore = 0, nzero = 0, nafter = 0;
};

Places places(int e, int d) {
  if (e >= 0)
    return {e, 0, d};
  const int nzero = std::min(-e, d);
  return {0, nzero, d - nzero};
}

// The k = nbefore + nafter leading digits, rounded at the next one; a carry past D1 puts a 1 in
// front of them and takes the last zero or adds a place before the point. With no digit kept,
// `unit_at_last_place` (-E = d) lets D1 >= 5 round up to one unit in the last decimal.
std::string rounded_digits(std::string& digits, Places& p, bool unit_at_last_place) {
  const int k = p.nbefore + p.nafter;
  if (k > static_cast<int>(digits.size()))
    digits.resize(static_cast<std::size_t>(k), '0');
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
    carry_out = unit_at_last_place && digits[0] >= '5';
  }
  if (carry_out) {
    kept.insert(kept.begin(), '1');
    if (p.nzero > 0) {
      --p.nzero;
      ++p.nafter;
    } else {
      ++p.nbefore;
    }
  }
  return kept;
}

// The field of w characters: blanks, the sign, a 0 before the point where there is room and no
// digit, the kept digits around the point and its zeros; asterisks where they do not fit.
std::string laid_out(const std::string& kept, Places p, bool negative, int w) {
  int b = w - ((negative ? 1 : 0) + p.nbefore + 1 + p.nzero + p.nafter);
  if (b < 0)
    return asterisks(w);
  const bool leading_zero = p.nbefore == 0 && b >= 1;
  if (leading_zero)
    --b;

  std::string text(static_cast<std::size_t>(b), ' ');
  text.reserve(static_cast<std::size_t>(w));
  if (negative)
    text += '-';
  if (leading_zero)
    text += '0';
  text.append(kept, 0, static_cast<std::size_t>(p.nbefore));
  text += '.';
  text.append(static_cast<std::size_t>(p.nzero), '0');
  text.append(kept, static_cast<std::size_t>(p.nbefore), std::string::npos);
  return text;
}

}  // namespace

void write_integer_field(integer value, int w, char* out) {
  // Digits of the magnitude in 64 bits, so that the most negative value also has them.
  const std::int64_t wide = value;
  std::uint64_t magnitude =
      wide < 0 ? static_cast<std::uint64_t>(-wide) : static_cast<std::uint64_t>(wide);
  char buffer[24];
  char* p = buffer + sizeof buffer;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (wide < 0)
    *--p = '-';
  const int length = static_cast<int>(buffer + sizeof buffer - p);
  if (length > w) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return;
  }
  std::memset(out, ' ', static_cast<std::size_t>(w - length));
  std::memcpy(out + (w - length), p, static_cast<std::size_t>(length));
}

std::string integer_field(integer value, int w) {
  std::string text(static_cast<std::size_t>(w), ' ');
  write_integer_field(value, w, text.data());
  return text;
}

namespace field_detail {

std::string decimal_field_by_digits(real value, int w, int d) {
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

  Places p = places(e, d);
  const std::string kept = rounded_digits(digits, p, a != 0.0f && -e == d);
  return laid_out(kept, p, s, w);
}

bool decimal_field_by_scaling(real value, int w, int d, char* out) {
  // With a = m * 2^-s the exact value of the magnitude, a * 10^d = m * 10^d / 2^s exactly, and
  // N = that rounded half away from zero is the integer of the field's digits (N / 10^d before
  // the point, N % 10^d after it). Rounding a to 23 significant digits first, as the digit path
  // does, could only move a value whose digits after the d-th decimal are 4 followed by at
  // least 22 - k nines (k = the digits kept): that needs a fraction of a * 10^d within
  // 10^-(23-k) / 2 below one half, so 2^s >= 2 * 10^(23-k); but 2^s < 2^24 / a and
  // a >= 10^(k-d-1), which together need 10^(22-d) < 2^23: never for d <= 15. Every value of at
  // least 10^w has more than w digits before the point, so its field is asterisks.
  if (d < 0 || d > 11 || w < 1 || w + d > 18)
    return false;  // the products below would not fit 64 bits
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  if (biased == 0xFFu)
    return false;  // NaN and infinities
  std::uint64_t m = bits & 0x7FFFFFu;
  int shift = 149;  // a = m * 2^-shift
  if (biased != 0) {
    m |= 0x800000u;
    shift = 150 - static_cast<int>(biased);
  }
  const std::uint64_t scale = kPowersOfTen[d];
  const std::uint64_t limit = kPowersOfTen[w];  // every field of width w overflows from here on
  const auto stars = [&] {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return true;
  };
  if (d + 1 > w)
    return stars();  // not even room for the point and the decimals

  std::uint64_t n = 0;
  if (shift <= 0) {
    // An integer of at least 2^23.
    if (-shift >= 40 || (m << -shift) >= limit)
      return stars();
    n = (m << -shift) * scale;
  } else if (shift < 64) {
    const std::uint64_t scaled = m * scale;  // below 2^24 * 10^11 < 2^61
    n = scaled >> shift;
    const std::uint64_t rest = scaled - (n << shift);
    if (rest >= (std::uint64_t{1} << (shift - 1)))
      ++n;  // half away from zero
  }         // else a * 10^d < 2^(24 + 37 - 64): below one half, N = 0
  const std::uint64_t whole = n / scale;
  if (whole >= limit)
    return stars();

  // From the right: d decimals, the point, the whole part (none when it is 0), the sign.
  char* p = out + w;
  std::uint64_t fraction = n - whole * scale;
  for (int i = 0; i < d; ++i) {
    *--p = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  *--p = '.';
  int used = d + 1;
  for (std::uint64_t rest = whole; rest != 0; rest /= 10) {
    if (used == w)
      return stars();
    *--p = static_cast<char>('0' + rest % 10);
    ++used;
  }
  if (used + (negative ? 1 : 0) > w)
    return stars();
  if (whole == 0 && used + (negative ? 1 : 0) < w) {
    *--p = '0';  // the zero before the point, where there is room for it
    ++used;
  }
  if (negative) {
    *--p = '-';
    ++used;
  }
  std::memset(out, ' ', static_cast<std::size_t>(w - used));
  return true;
}

}  // namespace field_detail

void write_decimal_field(real value, int w, int d, char* out) {
  if (field_detail::decimal_field_by_scaling(value, w, d, out))
    return;
  const std::string text = field_detail::decimal_field_by_digits(value, w, d);
  std::memcpy(out, text.data(), static_cast<std::size_t>(w));
}

std::string decimal_field(real value, int w, int d) {
  std::string text(static_cast<std::size_t>(w), ' ');
  write_decimal_field(value, w, d, text.data());
  return text;
}

}  // namespace lf
