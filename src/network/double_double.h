#pragma once
// Double-double arithmetic, for the software format's arctangent (network/arctangent.h).

namespace lf {

// A value hi + lo with |lo| at most half an ulp of hi. Plain binary64 operations only (no fused
// multiply-add), so every machine forms the same bits.
struct Dd {
  double hi, lo;
};

inline Dd quick_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

inline Dd two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's product: exact as hi + lo while nothing overflows or underflows.
inline Dd two_product(double a, double b) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ta = kSplit * a, tb = kSplit * b;
  const double ah = ta - (ta - a), al = a - ah;
  const double bh = tb - (tb - b), bl = b - bh;
  const double p = a * b;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline Dd operator+(Dd x, Dd y) {
  Dd s = two_sum(x.hi, y.hi);
  const Dd t = two_sum(x.lo, y.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}

inline Dd operator-(Dd x) {
  return {-x.hi, -x.lo};
}

inline Dd operator-(Dd x, Dd y) {
  return x + -y;
}

inline Dd operator*(Dd x, Dd y) {
  Dd p = two_product(x.hi, y.hi);
  p.lo += x.hi * y.lo + x.lo * y.hi;
  return quick_two_sum(p.hi, p.lo);
}

inline Dd operator/(Dd x, Dd y) {
  const double q1 = x.hi / y.hi;
  Dd r = x - y * Dd{q1, 0.0};
  const double q2 = r.hi / y.hi;
  r = r - y * Dd{q2, 0.0};
  const double q3 = r.hi / y.hi;
  return quick_two_sum(q1, q2) + Dd{q3, 0.0};
}

}  // namespace lf
