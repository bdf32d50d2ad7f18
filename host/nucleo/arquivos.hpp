#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pastas.hpp"

namespace quintabel {

// Host file commands. Each throws Falha with the text the page shows.

// Creates the missing folders, writes `dados` to a temporary file in the same
// folder and renames it over `caminho`: a failed write leaves the old file whole.
void salvar_binario(const std::filesystem::path& caminho, std::span<const std::uint8_t> dados);

// The whole of a file the user picked, for the page to read. A file larger
// than `maximo` bytes is refused before any of it is read, so a wrong pick
// cannot fill the memory; a file that cannot be read fails with the system
// error text.
std::vector<std::uint8_t> ler_arquivo(const std::filesystem::path& caminho, std::uint64_t maximo);

// Documents/Quintabel/`sub`, created with its parents; `sub` must be relative
// and must not climb out with "..".
std::filesystem::path pasta_documentos(const Pastas& pastas, const std::string& sub);

// Deletes all but the `manter` last "quintabel_auto_*.db" files of `pasta`.
void limpar_backups(const std::filesystem::path& pasta, std::uint64_t manter);

// Deletes the file at `destino`; a missing file is fine. A file of the data
// folder is refused: a save dialog pointed at the live database would
// otherwise delete it before the copy is written.
void liberar_destino(const Pastas& pastas, const std::filesystem::path& destino);

// One file found by listar_backups.
struct ArquivoListado {
  std::filesystem::path caminho;
  std::string nome;           // valid UTF-8, for the page
  std::uint64_t tamanho = 0;  // bytes
  std::int64_t modificado = 0;  // last modification, milliseconds since 1970-01-01 UTC
};

// The ".db" files of `pasta` (links followed, folders skipped), in the order
// the folder gives them; the page sorts. A folder that does not exist holds
// none: the default backup folder is made only when a backup is written there.
// Throws Falha with the system error text when the folder cannot be listed.
std::vector<ArquivoListado> listar_backups(const std::filesystem::path& pasta);

}  // namespace quintabel
