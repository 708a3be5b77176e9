#pragma once
// Between the tools' UTF-8 and Windows' UTF-16, for the Windows bodies alone: a name in any
// language reaches the file system as the user typed it.

#include <windows.h>

#include <string>
#include <string_view>

namespace lf {

/// `text` (UTF-8) as UTF-16; bytes that are no UTF-8 become U+FFFD, as Windows converts them.
inline std::wstring wide_name(std::string_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

/// `wide` (UTF-16) as UTF-8; a lone surrogate becomes U+FFFD.
inline std::string utf8_text(std::wstring_view wide) {
  if (wide.empty())
    return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace lf
