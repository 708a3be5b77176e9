// expat by its shared-object name: its interface has kept that name since its first release.

#include "export/expat_library.h"

#include <dlfcn.h>

namespace lf::exporter {

void* open_expat() {
  return ::dlopen("libexpat.so.1", RTLD_NOW | RTLD_LOCAL);
}

void* expat_symbol(void* library, const char* name) {
  return ::dlsym(library, name);
}

const char* expat_remedy() {
  return "install the package libexpat1";
}

}  // namespace lf::exporter
