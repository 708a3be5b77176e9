#pragma once
// Real report channels for tests: the console on a temporary file, and optionally the results
// channel on "dbarnode.res" in a scratch directory (which may hold an older results file).
// The working directory is restored and the scratch directory removed afterwards. ReportCapture
// gives both channels as lists of lines.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/posix_file.h"
#include "report/channel.h"

namespace lf::test {

class ChannelCapture {
 public:
  /// With `results`, opens the results channel; `old_results` is written to it beforehand.
  explicit ChannelCapture(bool results = false,
                          const std::optional<std::string>& old_results = std::nullopt)
      : old_dir_(std::filesystem::current_path()) {
    // Under the test's temporary folder (TMPDIR, or /tmp), as every scratch folder of the tests.
    dir_ = new_scratch_folder();
    std::filesystem::current_path(dir_);
    // The channels' own open: binary where the platform would translate line ends.
    console_fd_ = open_with_fallbacks("console.out", 0600).fd;
    connect_console(console_fd_);
    if (old_results)
      std::ofstream("dbarnode.res", std::ios::binary) << *old_results;
    if (results)
      open_results_channel("dbarnode.res");
  }
  ChannelCapture(const ChannelCapture&) = delete;
  ChannelCapture& operator=(const ChannelCapture&) = delete;
  ~ChannelCapture() {
    finish();
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  /// Ends the run's output (buffers written out, results file closed) and returns the bytes.
  std::string console() {
    finish();
    return read("console.out");
  }
  std::string results() {
    finish();
    return read("dbarnode.res");
  }

 private:
  void finish() {
    if (finished_)
      return;
    finished_ = true;
    close_all_channels();
    reset_channels_for_test();
    ::close(console_fd_);
  }
  // A folder of its own, made where no other can be: the name of one that exists is passed by.
  static std::filesystem::path new_scratch_folder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path dir =
          ::testing::TempDir() + "lf-report-test-" + std::to_string(random());
      std::error_code error;
      if (std::filesystem::create_directory(dir, error))
        return dir;
      if (error) {
        ADD_FAILURE() << "create " << dir << ": " << error.message();
        break;
      }
    }
    throw std::runtime_error("no scratch folder for the report channels");
  }
  std::string read(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
  int console_fd_ = -1;
  bool finished_ = false;
};

struct ChannelLines {
  std::vector<std::string> console;
  std::vector<std::string> results;
};

/// Both report channels of the statements run between construction and lines(), as lists of
/// lines.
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

  ChannelCapture capture_{true};
};

}  // namespace lf::test
