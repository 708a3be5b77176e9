#pragma once
// A companion tool's start on its platform: the standard streams carry bytes as they are, and
// the arguments are UTF-8, whatever language the names are in.

#include <string>
#include <vector>

namespace lf {

/// Made once, at the entry (main). On POSIX the arguments are `argv` as given; on Windows they
/// are the process's wide command line converted to UTF-8 (the narrow `argv` there holds only
/// what the console's code page can) and the standard streams are set to binary.
class ToolArguments {
 public:
  ToolArguments(int argc, char** argv);
  ToolArguments(const ToolArguments&) = delete;
  ToolArguments& operator=(const ToolArguments&) = delete;

  int argc() const { return static_cast<int>(texts_.size()); }
  /// The arguments as the C++ entry hands them, ending in a null pointer.
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace lf
