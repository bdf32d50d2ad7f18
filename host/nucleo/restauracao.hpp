#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quintabel {

// Database restore: staged by a command, completed at the next start.

// Checks that `origem` is a usable backup of this application: SQLite opens it
// read-only, PRAGMA quick_check answers ok, and it holds the `_migrations`
// ledger or the application's tables. Throws Falha "Não foi possível ler o
// backup: " + reason (system error text for a file that cannot be read).
void verificar_backup(const std::filesystem::path& origem);

// Checks a backup just written at `copia` as verificar_backup does. A damaged
// copy is renamed to `danificada_como` in its folder, so that it is never taken
// for a good one, and the answer is the reason; nothing when it is sound.
// Throws Falha when the rename fails.
std::optional<std::string> conferir_copia(const std::filesystem::path& copia, const std::string& danificada_como);

// Checks `origem` and copies it to restaurar.db in `pasta` (temporary file +
// rename). With `guardar_como`, the current database's files (quintabel.db and
// its -wal, as they are, so that a damaged file reaches support unchanged) are
// first copied to that name in `pasta`. Throws Falha; nothing is staged when
// it fails.
void preparar_restauracao(const std::filesystem::path& pasta, const std::filesystem::path& origem,
                          const std::string& guardar_como = "");

// Start step: when restaurar.db exists, keeps the current database (with what
// was only in its WAL) as antes_da_restauracao.db, removes the checkpointed
// -wal and -shm and renames restaurar.db over quintabel.db. When the current
// database cannot be read, kept or checkpointed, or the rename fails, the swap
// does not happen: restaurar.db stays staged for the next start, the current
// database stays in use, and the answer is the notice for the user, "A
// restauração do backup não foi concluída: " and why. Nothing when no restore
// was pending or it was completed.
std::optional<std::string> concluir_restauracao(const std::filesystem::path& pasta);

// "389120 bytes", or "não existe" when the file's metadata cannot be read.
std::string descrever_tamanho(const std::filesystem::path& arquivo);

// "programa iniciado, versão 1.1.1; banco <path> (<size>; wal <size>)".
std::string linha_de_inicio(const std::filesystem::path& pasta);

}  // namespace quintabel
