#include "import/import_main.h"

int main(int argc, char** argv) {
  return lf::importer::import_main(argc, argv);
}
