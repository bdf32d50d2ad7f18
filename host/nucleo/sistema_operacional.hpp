#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quintabel::so {

// The few operating-system calls the core makes, one implementation per
// system: sistema_operacional_posix.cpp here, host/windows/sistema_operacional.cpp
// on Windows. Everything else in the core is written once for both.

// The system's own text for `codigo` (errno on Linux, GetLastError on Windows).
std::string mensagem_de_erro(int codigo);

// Paths as the page sees them: UTF-8 text. On Linux a path is its bytes, so
// both are the identity; on Windows they convert to and from UTF-16.
std::filesystem::path caminho_de_texto(std::string_view texto);
std::string texto_nativo(const std::filesystem::path& caminho);

// Whether two names of one folder or file are the same name for this system's
// files: byte for byte on Linux, whatever the letter case on Windows.
bool mesmo_nome(const std::filesystem::path& a, const std::filesystem::path& b);

// Creates `caminho`, which must not exist yet, writes all of `dados`, forces
// them to the disk and closes it. On failure removes what it created and
// throws Falha with the system error text.
void gravar_arquivo_novo(const std::filesystem::path& caminho, std::span<const std::uint8_t> dados);

// Creates `caminho` empty, or empties it. Answers the system error text when
// it cannot.
std::optional<std::string> criar_arquivo_vazio(const std::filesystem::path& caminho);

// Opens `caminho` for reading and closes it again: the system error text when
// it cannot be read, nothing when it can.
std::optional<std::string> erro_ao_ler(const std::filesystem::path& caminho);

// Puts `origem` in place of `destino` in one step (replacing it when it
// exists), so a reader sees the old file or the new one, never neither.
// Answers 0, or the system error code.
int substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino);

// Removes a file; a file that is not there is fine. Answers 0 or the system
// error code.
int apagar_arquivo(const std::filesystem::path& caminho);

// Appends `texto` at the end of the file, creating it. Best effort: nothing is
// reported.
void acrescentar_ao_arquivo(const std::filesystem::path& caminho, std::string_view texto);

// The local calendar time of `instante`, as the user's clock shows it.
std::tm hora_local(std::time_t instante);

std::uint64_t id_do_processo();

// Fills `destino` from the system's random source. Throws std::runtime_error
// when it cannot be read.
void bytes_aleatorios(std::span<unsigned char> destino);

}  // namespace quintabel::so
