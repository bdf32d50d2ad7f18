/*
 * Appends time-stamped lines to a log in the given folder, setting the old log aside once it has
 * grown too long.
 */
#include "diagnostico.hpp"

#include <ctime>
#include <system_error>

#include "sistema.hpp"
#include "sistema_operacional.hpp"

namespace quintabel {

namespace {

std::string agora_local() {
  const std::tm partes = so::hora_local(std::time(nullptr));
  char texto[32];
  // The result has 19 characters, so it fits in `texto`.
  const std::size_t n = std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%S", &partes);
  return std::string(texto, n);
}

}  // namespace

std::string texto_de_linha(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (const char c : texto) {
    if (c == '\n') saida += " | ";
    else saida += c;
  }
  return saida;
}

void gravar_log(const std::filesystem::path& pasta, std::string_view texto) {
  const auto arquivo = pasta / "diagnostico.log";
  std::error_code erro;
  const auto tamanho = std::filesystem::file_size(arquivo, erro);
  // The size is tested before the new line is added, so a log may end up past the limit by that
  // line. A missing log sets `erro` and skips the rotation.
  if (!erro && tamanho > LIMITE_LOG) so::substituir_arquivo(arquivo, pasta / "diagnostico.old.log");

  so::acrescentar_ao_arquivo(arquivo, agora_local() + "  " + texto_de_linha(texto) + "\n");
}

void registrar_log(const Pastas& pastas, std::string_view texto) { gravar_log(pasta_dados(pastas), texto); }

std::filesystem::path arquivo_log(const Pastas& pastas) { return pasta_dados(pastas) / "diagnostico.log"; }

}  // namespace quintabel
