/*
 * Duplicates `from` onto `to`; success returns 0, not `to`, so test only for negatives.
 */
#include "files/move_descriptor.h"

#include <io.h>

namespace lf {

int move_descriptor(int from, int to) {
  return ::_dup2(from, to);
}

}  // namespace lf
