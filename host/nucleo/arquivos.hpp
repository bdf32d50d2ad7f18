#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "pastas.hpp"

namespace quintabel {

// Host file commands. Each throws Falha with the text the page shows.

// Creates the missing folders, writes `dados` to a temporary file in the same
// folder and renames it over `caminho`: a failed write leaves the old file whole.
void salvar_binario(const std::filesystem::path& caminho, std::span<const std::uint8_t> dados);

// Documents/Quintabel/`sub`, created with its parents; `sub` must be relative
// and must not climb out with "..".
std::filesystem::path pasta_documentos(const Pastas& pastas, const std::string& sub);

// Deletes all but the `manter` last "quintabel_auto_*.db" files of `pasta`.
void limpar_backups(const std::filesystem::path& pasta, std::uint64_t manter);

// Deletes the file at `destino`; a missing file is fine. A file of the data
// folder is refused: a save dialog pointed at the live database would
// otherwise delete it before the copy is written.
void liberar_destino(const Pastas& pastas, const std::filesystem::path& destino);

}  // namespace quintabel
