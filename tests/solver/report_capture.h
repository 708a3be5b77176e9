#pragma once
// Captures both report channels of the statements run between construction and lines():
// the console on a file descriptor, the results channel on "dbarnode.res" in a scratch
// directory that is removed afterwards.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/channel.h"

namespace lf::testing {

struct ChannelLines {
  std::vector<std::string> console;
  std::vector<std::string> results;
};

class ReportCapture {
 public:
  ReportCapture() : old_dir_(std::filesystem::current_path()) {
    char pattern[] = "/tmp/lf-report-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::filesystem::current_path(dir_);
    console_fd_ = ::open("console.out", O_RDWR | O_CREAT | O_TRUNC, 0600);
    connect_console(console_fd_);
    open_channel(kResultsChannel, "dbarnode.res");
  }
  ~ReportCapture() { finish(); }

  /// Writes out both channels and returns their lines, each checked to end in CR LF.
  ChannelLines lines() {
    finish();
    return {split(console_), split(results_)};
  }

 private:
  static std::string slurp(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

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

  void finish() {
    if (done_)
      return;
    done_ = true;
    close_all_channels();
    console_ = slurp("console.out");
    results_ = slurp("dbarnode.res");
    reset_channels_for_test();
    ::close(console_fd_);
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
  int console_fd_ = -1;
  bool done_ = false;
  std::string console_;
  std::string results_;
};

}  // namespace lf::testing
