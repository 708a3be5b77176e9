#include "export/export_main.h"

int main(int argc, char** argv) {
  return lf::exporter::export_main(argc, argv);
}
