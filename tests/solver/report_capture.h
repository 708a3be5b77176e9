#pragma once
// Captures both report channels of the statements run between construction and lines(), as
// lists of lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/capture.h"

namespace lf::test {

struct ChannelLines {
  std::vector<std::string> console;
  std::vector<std::string> results;
};

class ReportCapture {
 public:
  /// Writes out both channels and returns their lines, each checked to end in CR LF.
  ChannelLines lines() { return {split(capture_.console()), split(capture_.results())}; }

 private:
  static std::vector<std::string> split(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
      const std::size_t end = bytes.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "line without CR LF: " << bytes.substr(start);
      if (end == std::string::npos)
        break;
      out.push_back(bytes.substr(start, end - start));
      EXPECT_EQ(out.back().find('\n'), std::string::npos);
      start = end + 2;
    }
    return out;
  }

  test::ChannelCapture capture_{true};
};

}  // namespace lf::test
