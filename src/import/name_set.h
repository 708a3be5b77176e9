#pragma once
// The names a case has used, each told once however often it comes: the fields the reader
// drops. A case may name millions of them, so a lookup costs about one memory access, not a
// walk of a list or of a chain of nodes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace lf::importer {

/// A set of names that views the text they come from: the text must outlive it.
class NameSet {
 public:
  /// Adds `name`; whether it was new.
  bool insert(std::string_view name);
  std::size_t size() const { return names_.size(); }

 private:
  std::vector<std::string_view> names_;  // in the order they came
  // Open addressing, at most half full: 0 is a free slot, else the upper half of the name's
  // hash and its index in names_ + 1, so that a probe touches a name only on a likely match.
  std::vector<std::uint64_t> slots_;

  void grow();
};

}  // namespace lf::importer
