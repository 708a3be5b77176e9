// loadflow-import's entry point; the importer itself is import_main, in the room, so that the
// tests and the fuzz target link what the executable runs.

#include "import/import_main.h"
#include "tools/arguments.h"

int main(int argc, char** argv) {
  lf::ToolArguments arguments(argc, argv);
  return lf::importer::import_main(arguments.argc(), arguments.argv());
}
