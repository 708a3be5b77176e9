// The arguments from the wide command line: Windows hands a program its command line in UTF-16,
// and the narrow argv holds only what the console's code page can.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "files/posix_file.h"
#include "files/wide_text_windows.h"
#include "tools/arguments.h"

namespace lf {

ToolArguments::ToolArguments(int argc, char** argv) {
  use_binary_standard_streams();
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    texts_.assign(argv, argv + argc);  // out of memory: the narrow arguments at least
  } else {
    for (int i = 0; i < count; ++i)
      texts_.push_back(utf8_text(wide[i]));
    ::LocalFree(wide);
  }
  for (std::string& text : texts_)
    pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

}  // namespace lf
