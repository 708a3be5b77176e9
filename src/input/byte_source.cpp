/*
 * Serves text from memory as successive windows, without copying it.
 */
#include "input/byte_source.h"

#include <algorithm>

namespace lf {

bool StringSource::refill() {
  if (at_ >= text_.size())
    return false;
  // Ten bytes in chunks of 4 give windows of 4, 4 and 2.
  const std::size_t size = std::min(chunk_, text_.size() - at_);
  const auto* begin = reinterpret_cast<const unsigned char*>(text_.data()) + at_;
  set_window(begin, begin + size);
  at_ += size;
  return true;
}

}  // namespace lf
