/*
 * Hands over to real_main, which ends the process itself.
 */
#include "driver/run.h"

int main() {
  lf::real_main();
}
