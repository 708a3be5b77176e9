#pragma once
// What a sweep tells the record of its terms that the page asks for (the WebAssembly build's
// SweepTerms; the file it writes is described in sweep_log.h). told(i) is the record that wants
// bus i's terms in the sweep now running, or null. loadflow has no record: there told() is a
// constant null and every use of it stands in an `if constexpr (kTellsTerms)` that is
// discarded, so its sweeps are the code they are without one. kTellsTerms is also what names the
// build's observer (RunObserver, solver/gauss.h): the record's bodies are sweep_log_wasi.cpp.

#include <vector>

#include "network/complex.h"
#include "network/numeric.h"

namespace lf {

#if defined(__wasi__)

inline constexpr bool kTellsTerms = true;
inline constexpr const char* kTermsRequestFile = "terms.req";
inline constexpr const char* kTermsFile = "terms.bin";

/// The record of one sweep's terms, told by update_bus, fq and sweep_measure as they form them.
class SweepTerms {
 public:
  /// From kTermsRequestFile ("K I"); none asked when it is absent or not two such numbers.
  SweepTerms(integer n, real tol);
  /// The sweep asked for, or 0.
  [[nodiscard]] integer sweep() const { return sweep_; }
  [[nodiscard]] bool wants(integer i) const { return bus_ == 0 || bus_ == i; }

  /// While one sweep runs, the record it tells (null: none).
  static void tell(SweepTerms* record) { telling_ = record; }
  static SweepTerms* told(integer i) {
    return telling_ != nullptr && telling_->wants(i) ? telling_ : nullptr;
  }
  static SweepTerms* told_measure() { return telling_; }

  void bus(integer i, Complex pot);
  void weighted(integer j, Complex q, Complex vo, Complex p, Complex s);
  void diagonal(Complex w, Complex u, Complex v);
  void injected(integer k, Complex yb, Complex vk, Complex t, Complex pq);
  void regulated(real qrk, Complex sg, real va, real m, Complex v);
  void change(integer i, Complex d, Complex er);
  void measure(Complex er, real err);
  /// Writes kTermsFile when a sweep was asked for.
  void write() const;

 private:
  inline static SweepTerms* telling_ = nullptr;
  integer n_;
  real tol_;
  integer sweep_ = 0;
  integer bus_ = 0;
  integer current_ = 0;  // the bus being told of
  integer buses_ = 0;
  integer changes_ = 0;
  bool made_ = false;
  std::vector<unsigned char> bus_bytes_;
  std::vector<unsigned char> change_bytes_;
};

#else

inline constexpr bool kTellsTerms = false;

/// What the discarded uses see in loadflow: no record, and nothing it could be told.
struct SweepTerms {
  [[nodiscard]] static constexpr integer sweep() { return 0; }
  static void tell(SweepTerms* /*record*/) {}
  static constexpr SweepTerms* told(integer /*i*/) { return nullptr; }
  static constexpr SweepTerms* told_measure() { return nullptr; }
  static void bus(integer /*i*/, Complex /*pot*/) {}
  static void weighted(integer /*j*/, Complex /*q*/, Complex /*vo*/, Complex /*p*/, Complex /*s*/) {
  }
  static void diagonal(Complex /*w*/, Complex /*u*/, Complex /*v*/) {}
  static void injected(integer /*k*/, Complex /*yb*/, Complex /*vk*/, Complex /*t*/,
                       Complex /*pq*/) {}
  static void regulated(real /*qrk*/, Complex /*sg*/, real /*va*/, real /*m*/, Complex /*v*/) {}
  static void change(integer /*i*/, Complex /*d*/, Complex /*er*/) {}
  static void measure(Complex /*er*/, real /*err*/) {}
};

#endif

}  // namespace lf
