#include "diagnostico.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "sistema.hpp"

namespace quintabel {

namespace {

std::string agora_local() {
  const std::time_t agora = std::time(nullptr);
  std::tm partes{};
  localtime_r(&agora, &partes);
  char texto[32];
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
  if (!erro && tamanho > LIMITE_LOG) std::filesystem::rename(arquivo, pasta / "diagnostico.old.log", erro);

  const std::string linha = agora_local() + "  " + texto_de_linha(texto) + "\n";
  const int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::size_t escrito = 0;
  while (escrito < linha.size()) {
    const ssize_t n = ::write(fd, linha.data() + escrito, linha.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    escrito += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void registrar_log(const Pastas& pastas, std::string_view texto) { gravar_log(pasta_dados(pastas), texto); }

std::filesystem::path arquivo_log(const Pastas& pastas) { return pasta_dados(pastas) / "diagnostico.log"; }

}  // namespace quintabel
