// The arguments as the system gives them: bytes, UTF-8 in any current locale of a user's.

#include "tools/arguments.h"

namespace lf {

ToolArguments::ToolArguments(int argc, char** argv) : texts_(argv, argv + argc) {
  for (std::string& text : texts_)
    pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

}  // namespace lf
