#pragma once
// expat's library, loaded when a diagram is read, the platform's way: by its shared-object name
// on Linux, by its DLL's name on Windows. The parser itself is the same everywhere.

namespace lf::exporter {

/// The library's handle, or nullptr where it is not installed.
void* open_expat();
/// The address of `name` in the library `open_expat()` gave, or nullptr.
void* expat_symbol(void* library, const char* name);
/// What a user installs to get it ("the package libexpat1").
const char* expat_remedy();

}  // namespace lf::exporter
