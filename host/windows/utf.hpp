#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace quintabel {

// UTF-8 (the page's and the core's text) to and from UTF-16 (Windows' own).
// Invalid sequences become U+FFFD.
inline std::wstring utf16_de(std::string_view texto) {
  if (texto.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0);
  std::wstring saida(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), saida.data(), n);
  return saida;
}

inline std::string utf8_de(std::wstring_view texto) {
  if (texto.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
  std::string saida(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), saida.data(), n, nullptr, nullptr);
  return saida;
}

}  // namespace quintabel
