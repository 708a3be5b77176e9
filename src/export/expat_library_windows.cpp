// expat's DLL by the name its own build gives it, which Graphviz for Windows ships beside dot:
// looked for beside the program and on the PATH, as Windows finds a DLL.

#include "export/expat_library.h"

#include <windows.h>

namespace lf::exporter {

void* open_expat() {
  return static_cast<void*>(::LoadLibraryW(L"libexpat.dll"));
}

void* expat_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

const char* expat_remedy() {
  return "put expat's libexpat.dll (Graphviz for Windows ships one) beside the program or on "
         "the PATH";
}

}  // namespace lf::exporter
