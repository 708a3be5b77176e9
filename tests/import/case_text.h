#pragma once
// A small case file built row by row for the tests: three buses (1 reference, 2 regulated,
// 3 load), generators at 1 and 2, lines 1-2 and 2-3. Its layout puts every row on a line of
// its own:
//
//   line 1  function mpc = t            line 9   mpc.gen = [
//   line 2  mpc.version = '2';          lines 10- generator rows
//   line 3  mpc.baseMVA = 100;          ...      mpc.branch = [ and the branch rows
//   line 4  mpc.bus = [                          (lines 14, 15 with the default rows)
//   lines 5- bus rows, then ];

#include <string>
#include <vector>

namespace lf::importer::test {

struct CaseText {
  std::string base = "100";
  std::vector<std::string> bus = {
      "1 3 0 0 0 0 1 1.06 0 230 1 1.1 0.9",
      "2 2 20 10 0 0 1 1 0 230 1 1.1 0.9",
      "3 1 45 15 0 0 1 1 0 230 1 1.1 0.9",
  };
  std::vector<std::string> gen = {
      "1 0 0 300 -300 1.06 100 1 250 10",
      "2 40 30 300 -300 1 100 1 300 10",
  };
  std::vector<std::string> branch = {
      "1 2 0.02 0.06 0.06 250 250 250 0 0 1",
      "2 3 0.01 0.04 0.04 250 250 250 0 0 1",
  };

  std::string extra;  ///< statements after the matrices

  std::string text() const {
    std::string t = "function mpc = t\nmpc.version = '2';\nmpc.baseMVA = " + base + ";\n";
    auto matrix = [&t](const char* name, const std::vector<std::string>& rows) {
      t.append("mpc.").append(name).append(" = [\n");
      for (const std::string& row : rows)
        t.append(row).append(";\n");
      t.append("];\n");
    };
    matrix("bus", bus);
    matrix("gen", gen);
    matrix("branch", branch);
    return t + extra;
  }
};

}  // namespace lf::importer::test
