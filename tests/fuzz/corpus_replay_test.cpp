// Replays a fuzz seed corpus through its fuzz target's own entry point, so that every seed is
// checked on each test run and not only while fuzzing. Built once per target, with the target's
// seed folders ("|" between them) and the fewest seeds they must hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzCorpus, EverySeedPasses) {
  std::vector<std::filesystem::path> seeds;
  const std::string_view folders = LOADFLOW_FUZZ_CORPUS;
  for (std::size_t at = 0; at <= folders.size();) {
    const std::size_t end = std::min(folders.find('|', at), folders.size());
    for (const auto& entry : std::filesystem::directory_iterator(folders.substr(at, end - at))) {
      if (entry.is_regular_file())
        seeds.push_back(entry.path());
    }
    at = end + 1;
  }
  ASSERT_GE(seeds.size(), std::size_t{LOADFLOW_FUZZ_SEEDS_AT_LEAST});
  for (const auto& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    std::ifstream in(seed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        0);
  }
}

}  // namespace
