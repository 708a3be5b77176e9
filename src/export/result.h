#pragma once
// The one shape of a result across the exporter's seams (the case match, the Graphviz loader,
// the picture): a value, or the failure that stands in its place, with the text its message
// gives, the exit status it ends the run with, and the line of the input it belongs to.

#include <optional>
#include <string>
#include <utility>

#include "export/export_status.h"

namespace lf::exporter {

/// Why a stage gave no value.
struct Failure {
  std::string text;              ///< a sentence without program or file prefix
  int status = kExportBadInput;  ///< what the run exits with (export/export_status.h)
  int line = 0;                  ///< a line of the input the text is about; 0: none
};

/// A value or its failure, never both.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}              // NOLINT: a value converts implicitly
  Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: so does a failure

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  /// Meaningful only without a value.
  const Failure& failure() const { return failure_; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

}  // namespace lf::exporter
