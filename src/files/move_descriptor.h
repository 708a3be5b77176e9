#pragma once
// Moving a descriptor to a number of its own, the platform's way: dup2 on POSIX and the C
// run-time's _dup2 on Windows; WASI has neither and renumbers instead, closing `from` as it does.

namespace lf {

/// Makes descriptor `to` refer to what `from` does; a negative value, with errno set, when it
/// cannot. The caller then closes `from`, which after a renumbering finds nothing to close.
int move_descriptor(int from, int to);

}  // namespace lf
