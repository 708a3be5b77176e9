// loadflow-export's entry point; the exporter itself is export_main, in the room, so that the
// tests link what the executable runs.

#include "export/export_main.h"
#include "tools/arguments.h"

#if defined(__SANITIZE_ADDRESS__)
// Graphviz 2.43 and the fontconfig it loads for text layout keep blocks to the end of the
// process; the sanitizer build reports leaks of this program's own, not of theirs.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgvc.so\nleak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
  lf::ToolArguments arguments(argc, argv);
  return lf::exporter::export_main(arguments.argc(), arguments.argv());
}
