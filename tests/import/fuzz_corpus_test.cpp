// Replays the importer's fuzz seed corpus through the fuzz target's own entry point, so that
// every seed is checked on each test run and not only while fuzzing.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(ImportFuzzCorpus, EverySeedPasses) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(LOADFLOW_IMPORT_FUZZ_CORPUS)) {
    if (entry.is_regular_file())
      seeds.push_back(entry.path());
  }
  ASSERT_GE(seeds.size(), 15u);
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
