// Replays a fuzz seed corpus through its fuzz target's own entry point, so that every seed is
// checked on each test run and not only while fuzzing. Built once per target, with the target's
// corpus folder and the fewest seeds it must hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzCorpus, EverySeedPasses) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(LOADFLOW_FUZZ_CORPUS)) {
    if (entry.is_regular_file())
      seeds.push_back(entry.path());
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
