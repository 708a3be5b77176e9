#include "control/pause.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "control/run_end.h"
#include "support/text.h"

namespace lf {
namespace {

// A stream over `bytes`: a temporary file, binary on every platform, read from its start.
struct MemoryInput {
  std::string bytes;
  std::FILE* file;
  explicit MemoryInput(std::string b) : bytes(std::move(b)), file(std::tmpfile()) {
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      throw std::runtime_error("no temporary file for the answer");
    std::rewind(file);
  }
  ~MemoryInput() { std::fclose(file); }
};

TEST(AnswerIsGo, ComparesThreeCharactersExactly) {
  struct Row {
    const char* input;
    std::size_t size;
    bool go;
    const char* name;
  };
  // clang-format off
  const Row rows[] = {
      {"go\n",     3, true,  "the two letters and a line feed"},
      {"go\r\n",   4, true,  "a typed CR LF is one end of line"},
      {"GO\n",     3, false, "capitals"},
      {"Go\n",     3, false, "one capital"},
      {"go \n",    4, false, "blank after"},
      {" go\n",    4, false, "blank before"},
      {"gopher\n", 7, false, "a longer word"},
      {"",         0, false, "end of input before any character"},
      {"go",       2, false, "end of input instead of an end of line"},
      {"go\r",     3, false, "a carriage return alone is no end of line"},
      {"\n",       1, false, "empty line"},
      {"g\n",      2, false, "one letter"},
      {"go\0",     3, false, "a zero byte in third place"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryInput in(std::string(row.input, row.size));
    EXPECT_EQ(answer_is_go(in.file), row.go);
  }
}

TEST(AnswerIsGo, ReadsOneLinePerPause) {
  // Each answer takes its own line; a refused answer does not matter to the next read here,
  // since the run would have ended.
  MemoryInput in("go\ngo\r\ngo\nno\n");
  EXPECT_TRUE(answer_is_go(in.file));
  EXPECT_TRUE(answer_is_go(in.file));
  EXPECT_TRUE(answer_is_go(in.file));
  EXPECT_FALSE(answer_is_go(in.file));
}

TEST(AnswerIsGo, StopsAtThreeCharacters) {
  // "gopher" takes three characters; the rest of the line is left in the stream.
  MemoryInput in("gopher\n");
  EXPECT_FALSE(answer_is_go(in.file));
  EXPECT_EQ(std::fgetc(in.file), 'h');
}

const std::string& kPrompt = test::kPausePrompt;

TEST(PausePointDeathTest, GoResumes) {
  EXPECT_EXIT(
      {
        MemoryInput in("go\n");
        pause_point(in.file);
        std::_Exit(7);  // returned to the caller
      },
      testing::ExitedWithCode(7), std::string("^") + kPrompt + "RESUMED\n$");
}

TEST(PausePointDeathTest, AnythingElseStopsWithStatusZero) {
  for (const char* answer : {"no\n", "GO\n", "go \n", "gopher\n", "", "go"}) {
    SCOPED_TRACE(answer);
    EXPECT_EXIT(
        {
          MemoryInput in(answer);
          pause_point(in.file);
          std::_Exit(7);
        },
        testing::ExitedWithCode(0), std::string("^") + kPrompt + "$");
  }
}

void say_written_out() {
  write_stderr_line("written out");
}
void say_closed() {
  write_stderr_line("closed");
}

TEST(PausePointDeathTest, WritesOutBeforePromptAndClosesAtStop) {
  EXPECT_EXIT(
      {
        set_channel_hooks({&say_written_out, &say_closed});
        MemoryInput in("no\n");
        pause_point(in.file);
      },
      testing::ExitedWithCode(0), std::string("^written out\n") + kPrompt + "closed\n$");
}

}  // namespace
}  // namespace lf
