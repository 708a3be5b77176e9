#pragma once
// The one shape of a failure inside the tools' readers and across their seams: a fault (its line
// and what it is), returned as a value beside the result it replaces. Nothing is thrown, so the
// readers build where C++ exceptions are not available, and no exception crosses a seam. A tool
// that ends its run with a status of the fault's own gives a fault type carrying it (the
// exporter's Failure).

#include <string>
#include <utility>
#include <variant>

namespace lf {

/// A fault of a read: its line (counted from 1; 0 when it belongs to no line) and what it is, a
/// sentence without program or file prefix.
struct Fault {
  int line = 0;
  std::string text;
};

inline Fault fault_at(int line, std::string text) {
  return Fault{line, std::move(text)};
}

/// A value, or the fault that came instead of it.
template <class T, class F = Fault>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a value converts,
  Result(F fault) : v_(std::in_place_index<1>, std::move(fault)) {}  // NOLINT: as a fault does

  bool ok() const { return v_.index() == 0; }
  /// value() when ok(), fault() when not: asked otherwise, there is nothing to give.
  T& value() { return *std::get_if<0>(&v_); }
  const T& value() const { return *std::get_if<0>(&v_); }
  const F& fault() const { return *std::get_if<1>(&v_); }

 private:
  std::variant<T, F> v_;
};

/// A step that gives nothing but may fail: {} when it went well.
template <class F>
class [[nodiscard]] Result<void, F> {
 public:
  Result() = default;
  Result(F fault) : fault_(std::move(fault)), ok_(false) {}  // NOLINT: a fault converts

  bool ok() const { return ok_; }
  const F& fault() const { return fault_; }

 private:
  F fault_;
  bool ok_ = true;
};
using Status = Result<void>;

}  // namespace lf

// Return the fault of a step that failed, from a function that gives a Result of its own.
#define LF_TRY(expr)          \
  do {                        \
    auto lf_try_ = (expr);    \
    if (!lf_try_.ok())        \
      return lf_try_.fault(); \
  } while (false)

// `decl` = the value of a step, or return its fault: LF_ASSIGN(Value v, term());
#define LF_ASSIGN(decl, expr) LF_ASSIGN_(LF_RESULT_NAME_(__LINE__), decl, expr)
#define LF_RESULT_NAME_(line) LF_RESULT_NAME2_(line)
#define LF_RESULT_NAME2_(line) lf_result_##line
#define LF_ASSIGN_(tmp, decl, expr) \
  auto tmp = (expr);                \
  if (!tmp.ok())                    \
    return tmp.fault();             \
  decl = std::move(tmp.value())
