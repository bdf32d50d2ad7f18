#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "pastas.hpp"

namespace quintabel {

inline constexpr std::string_view VERSAO = "1.1.1";

// The operating system's message for `codigo` followed by " (os error N)".
std::string texto_erro_sistema(int codigo);
// The same for an error a std::filesystem call reported.
std::string texto_erro_sistema(const std::error_code& erro);

// Creates the data folder with its missing parents and yields its path.
// Throws Falha with the system error text when it cannot be created.
std::filesystem::path pasta_dados(const Pastas& pastas);

// Documents/Quintabel (not created here).
std::filesystem::path area_documentos(const Pastas& pastas);

// A path as UTF-8 text for the page; bytes that are not valid UTF-8 become U+FFFD.
std::string texto_de_caminho(const std::filesystem::path& caminho);

// A path the page sent, as UTF-8 text.
std::filesystem::path caminho_de_texto(std::string_view texto);

// Replaces every byte sequence that is not valid UTF-8 by U+FFFD.
std::string utf8_valido(std::string_view texto);

}  // namespace quintabel
