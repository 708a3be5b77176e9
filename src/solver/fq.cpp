#include "solver/fq.h"

#include "solver/sweep_terms.h"

namespace lf {

void fq(integer& io, integer& n, const Array1<Complex, kMaxBus>& v) {
  // pq = sum over k = 1..n, in order, of (ybus(io,k) * v(k)) * conj(v(io)); the conjugate is
  // applied to each term after the first product, not to the finished sum.
  // qrk(io) = -Im pq. Each term is also told to the record of the page's terms, when one wants
  // this bus.
  Complex pq{};
  for (integer k = 1; k <= n; ++k) {
    const Complex vio = conj(v(io));
    const Complex vk = v(k);
    const Complex yb = c1.ybus(io, k);
    const Complex t = (yb * vk) * vio;
    pq = pq + t;
    if constexpr (kTellsTerms) {
      if (SweepTerms* const terms = SweepTerms::told(io))
        terms->injected(k, yb, vk, t, pq);
    }
  }
  cq.qrk(io) = -pq.im;
}

}  // namespace lf
