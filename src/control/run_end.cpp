#include "control/run_end.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "control/run_status.h"
#include "files/posix_file.h"

namespace lf {

namespace {

ChannelHooks g_hooks;

// The source file's own name, without the directories the build gave it.
std::string_view base_name(const char* path) {
  std::string_view p(path);
  const auto slash = p.find_last_of('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

void on_new_failure() {
  memory_failure(ENOMEM);
}

}  // namespace

void set_channel_hooks(ChannelHooks hooks) {
  g_hooks = hooks;
}
ChannelHooks channel_hooks() {
  return g_hooks;
}

void write_stderr_line(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  // Best effort: standard error is where the run tells its end; a refusal there has nowhere
  // else to go.
  static_cast<void>(write_all(STDERR_FILENO, line.data(), line.size()));
}

void end_run(int status) {
  // A failure while writing out the channels reports itself and ends the run with its own
  // status; the hook is taken first so that it cannot run twice.
  const auto close_all = g_hooks.close_all;
  g_hooks.close_all = nullptr;
  if (close_all != nullptr)
    close_all();
  std::_Exit(status);
}

void stop() {
  end_run(kExitOk);
}

void failure_report(int unit, std::string_view file_name, std::string_view reason,
                    std::source_location where) {
  std::string locus(kLocusPrefix);
  locus += std::to_string(where.line());
  locus.append(kLocusFile);
  locus.append(base_name(where.file_name()));
  locus += " (unit = " + std::to_string(unit) + ", file = '";
  locus.append(file_name);
  locus += "')";
  write_stderr_line(locus);
  std::string error(kFailurePrefix);
  error.append(reason);
  write_stderr_line(error);
  end_run(kExitFileFailure);
}

void memory_failure(int error_number) {
  // Nothing here may allocate: build the lines in fixed storage.
  const char* text = std::strerror(error_number);
  static const char kPrefix[] = "Operating system error: ";
  static const char kTail[] = "\nMemory allocation failed\n";
  // Best effort, as in write_stderr_line.
  static_cast<void>(write_all(STDERR_FILENO, kPrefix, sizeof kPrefix - 1));
  static_cast<void>(write_all(STDERR_FILENO, text, std::strlen(text)));
  static_cast<void>(write_all(STDERR_FILENO, kTail, sizeof kTail - 1));
  end_run(kExitMemory);
}

void end_without_standard_stream(int error_number) {
  write_stderr_line(std::string("loadflow: cannot open /dev/null for a closed standard stream: ") +
                    std::strerror(error_number));
  end_run(kExitFileFailure);
}

void end_without_floating_point_environment() {
  write_stderr_line(
      "loadflow: the floating-point environment cannot be fixed: round to nearest with every "
      "exception masked");
  end_run(kExitFileFailure);
}

void install_memory_failure_handler() {
  std::set_new_handler(on_new_failure);
}

}  // namespace lf
