/*
 * Duplicates `from` onto `to`, silently closing whatever `to` held; `from` stays open.
 */
#include "files/move_descriptor.h"

#include <unistd.h>

namespace lf {

int move_descriptor(int from, int to) {
  return ::dup2(from, to);
}

}  // namespace lf
