/*
 * Defines the network's global storage areas and resets them together.
 */
#include "network/storage.h"

namespace lf {

C1 c1;
C10 c10;
C2 c2;
C2a c2a;
C4 c4;
C5 c5;
C6 c6;
C7 c7;
C12 c12;
Cq cq;

void clear_storage() {
  // Assignment overwrites in place, so references into the areas stay valid.
  c1 = C1{};
  c10 = C10{};
  c2 = C2{};
  c2a = C2a{};
  c4 = C4{};
  c5 = C5{};
  c6 = C6{};
  c7 = C7{};
  c12 = C12{};
  cq = Cq{};
}

}  // namespace lf
