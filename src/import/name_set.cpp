/*
 * Linear probing from the low bits of a name's hash finds its entry or a free slot; growth places
 * the entries anew.
 */
#include "import/name_set.h"

#include <algorithm>
#include <functional>

namespace lf::importer {

namespace {

constexpr std::uint64_t kIndexBits = 0xFFFFFFFFu;

std::uint64_t hash_of(std::string_view name) {
  return std::hash<std::string_view>{}(name);
}

}  // namespace

bool NameSet::insert(std::string_view name) {
  // Growing first leaves a free slot to end the probe: with 32 names, 66 exceeds 64.
  if (2 * (names_.size() + 1) > slots_.size())
    grow();
  const std::uint64_t hash = hash_of(name);
  const std::uint64_t tag = hash & ~kIndexBits;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
    const std::uint64_t slot = slots_[k];
    if (slot == 0) {
      names_.push_back(name);
      // The size after the push is at least 1, so even a zero tag gives a nonzero slot.
      slots_[k] = tag | names_.size();
      return true;
    }
    if ((slot & ~kIndexBits) == tag && names_[(slot & kIndexBits) - 1] == name)
      return false;
  }
}

void NameSet::grow() {
  // Doubling from 64 keeps the size a power of two, as the mask needs.
  std::vector<std::uint64_t> old(std::max<std::size_t>(64, 2 * slots_.size()));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t slot : old) {
    if (slot == 0)
      continue;
    std::size_t k = hash_of(names_[(slot & kIndexBits) - 1]) & mask;
    while (slots_[k] != 0)
      k = (k + 1) & mask;
    slots_[k] = slot;
  }
}

}  // namespace lf::importer
