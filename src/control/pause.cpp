#include "control/pause.h"

#include "control/run_end.h"

namespace lf {

namespace {

// One character of text input: a carriage return directly before a line feed is dropped,
// so that a typed CR LF reaches the answer as one end of line.
int get_text_char(std::FILE* input) {
  const int c = std::fgetc(input);
  if (c != '\r')
    return c;
  const int next = std::fgetc(input);
  if (next == '\n')
    return '\n';
  // One character pushed back after a read is always taken back.
  if (next != EOF)
    static_cast<void>(std::ungetc(next, input));
  return c;
}

}  // namespace

bool answer_is_go(std::FILE* input) {
  char answer[3] = {0, 0, 0};
  int count = 0;
  while (count < 3) {
    const int c = get_text_char(input);
    if (c == EOF)
      break;
    answer[count++] = static_cast<char>(c);
    if (c == '\n')
      break;
  }
  return count == 3 && answer[0] == 'g' && answer[1] == 'o' && answer[2] == '\n';
}

void pause_point(std::FILE* input) {
  // A results file that refuses the write-out fails here, before the prompt asks for anything.
  if (const auto before_pause = channel_hooks().before_pause)
    before_pause();
  write_stderr_line(kPauseLine);
  write_stderr_line(kPausePrompt);
  if (!answer_is_go(input))
    stop();
  write_stderr_line(kResumedLine);
}

}  // namespace lf
