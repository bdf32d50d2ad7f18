#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "pastas.hpp"

namespace quintabel {

// A log longer than this is renamed to diagnostico.old.log before the next line.
inline constexpr std::uintmax_t LIMITE_LOG = 524288;

// Appends "YYYY-MM-DD HH:MM:SS  text\n" (local time, line feeds in the text
// turned into " | ") to diagnostico.log in `pasta`, rotating it first when it
// is over LIMITE_LOG. Reports nothing: a line that cannot be written is lost.
void gravar_log(const std::filesystem::path& pasta, std::string_view texto);

// The text as it goes into one line: every "\n" replaced by " | ".
std::string texto_de_linha(std::string_view texto);

// Host commands. Throw Falha only when the data folder cannot be resolved.
void registrar_log(const Pastas& pastas, std::string_view texto);
std::filesystem::path arquivo_log(const Pastas& pastas);

}  // namespace quintabel
