// loadflow keeps no log of its sweeps: its RunObserver (solver/gauss.h) is NoSweepObserver, and
// SweepLog, declared for every build, has bodies only in the page's (sweep_log_wasi.cpp).

#include "solver/sweep_log.h"
