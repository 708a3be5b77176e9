#pragma once
// The one shape of a failure inside the case readers: a fault (its line and what it is),
// returned as a value beside the result it replaces. Nothing is thrown, so the readers build
// where C++ exceptions are not available, and no exception crosses a seam.

#include <string>
#include <utility>
#include <variant>

namespace lf::importer {

/// The first fault of a read: its line (0 when it belongs to no line) and what it is.
struct CaseFault {
  int line = 0;
  std::string message;
};

inline CaseFault fault_at(int line, std::string message) {
  return CaseFault{line, std::move(message)};
}

/// A value, or the fault that came instead of it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: a value converts, as a fault does
  Result(CaseFault fault) : v_(std::move(fault)) {}

  bool ok() const { return v_.index() == 0; }
  /// value() when ok(), fault() when not: asked otherwise, there is nothing to give.
  T& value() { return *std::get_if<0>(&v_); }
  const T& value() const { return *std::get_if<0>(&v_); }
  const CaseFault& fault() const { return *std::get_if<1>(&v_); }

 private:
  std::variant<T, CaseFault> v_;
};

/// A step that gives nothing but may fail: {} when it went well.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(CaseFault fault) : fault_(std::move(fault)), ok_(false) {}

  bool ok() const { return ok_; }
  const CaseFault& fault() const { return fault_; }

 private:
  CaseFault fault_;
  bool ok_ = true;
};
using Status = Result<void>;

}  // namespace lf::importer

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
