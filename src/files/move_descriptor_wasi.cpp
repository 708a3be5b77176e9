#include "files/move_descriptor.h"

// wasi-libc's renumbering, declared as <wasi/libc.h> declares it: that header is read only by a
// compiler for WASI, and the rooms' include check preprocesses for the build machine.
extern "C" int __wasilibc_fd_renumber(int fd, int newfd);  // NOLINT: the library's own name

namespace lf {

int move_descriptor(int from, int to) {
  // It sets errno when it fails.
  return ::__wasilibc_fd_renumber(from, to) < 0 ? -1 : to;
}

}  // namespace lf
