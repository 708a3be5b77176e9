// The program's banner (encabe) on both real channels: nine lines, CR LF after each, the same
// bytes on the console and in the results file, also when the results file held an older,
// longer report.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/encabe.h"
#include "solver/ynodo.h"
#include "support/capture.h"
#include "support/text.h"

namespace lf {
namespace {

using test::ChannelCapture;
using test::crlf_lines;

const std::string kBannerBytes = test::banner_bytes();

TEST(Banner, NineLinesOnBothChannels) {
  ChannelCapture capture(/*results=*/true);
  encabe();
  EXPECT_EQ(capture.console(), kBannerBytes);
  EXPECT_EQ(capture.results(), kBannerBytes);
}

TEST(Banner, ReplacesAnOlderLongerResultsFile) {
  const std::string old_report = crlf_lines({std::string(70, 'x'), std::string(90, 'y')}) +
                                 std::string(9000, 'z');  // longer than a stream buffer too
  {
    ChannelCapture capture(/*results=*/true, old_report);
    encabe();
    EXPECT_EQ(capture.results(), kBannerBytes);
  }
  {
    // Cut once, after the first statement; what follows is appended.
    ChannelCapture capture(/*results=*/true, old_report);
    encabe();
    print_ybus(0);  // the matrix heading and no row
    const std::string heading = crlf_lines({"", " LA MATRIZ DE ADMITANCIAS ES:", ""});
    EXPECT_EQ(capture.console(), kBannerBytes + heading);
    EXPECT_EQ(capture.results(), kBannerBytes + heading);
  }
}

}  // namespace
}  // namespace lf
