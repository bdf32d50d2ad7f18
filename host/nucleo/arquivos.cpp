#include "arquivos.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <vector>

#include "descritor.hpp"
#include "resposta.hpp"
#include "sistema.hpp"

namespace quintabel {

namespace fs = std::filesystem;

namespace {

bool comeca_com(const std::string& s, std::string_view p) { return s.size() >= p.size() && s.compare(0, p.size(), p) == 0; }
bool termina_com(const std::string& s, std::string_view p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// Writes everything or throws Falha; the caller removes the temporary file.
void escrever_tudo(int fd, std::span<const std::uint8_t> dados) {
  std::size_t escrito = 0;
  while (escrito < dados.size()) {
    const ssize_t n = ::write(fd, dados.data() + escrito, dados.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Falha{texto_erro_sistema(errno)};
    escrito += static_cast<std::size_t>(n);
  }
}

}  // namespace

void salvar_binario(const fs::path& caminho_pedido, std::span<const std::uint8_t> dados) {
  std::error_code erro;
  fs::path caminho = caminho_pedido;
  // Writing through a link replaces the file it points to, not the link.
  if (fs::is_symlink(caminho, erro)) {
    const auto alvo = fs::weakly_canonical(caminho, erro);
    if (!erro) caminho = alvo;
  }
  const auto pasta = caminho.parent_path();
  if (!pasta.empty()) {
    fs::create_directories(pasta, erro);
    if (erro) throw Falha{texto_erro_sistema(erro.value())};
  }

  static std::atomic<unsigned> contador{0};
  const auto temporario =
      (pasta.empty() ? fs::path(".") : pasta) /
      ("." + caminho.filename().native() + ".quintabel-" + std::to_string(::getpid()) + "-" +
       std::to_string(contador.fetch_add(1)) + ".tmp");
  Descritor fd(::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw Falha{texto_erro_sistema(errno)};
  try {
    escrever_tudo(fd.get(), dados);
    if (::fsync(fd.get()) != 0) throw Falha{texto_erro_sistema(errno)};
    if (fd.fechar() != 0) throw Falha{texto_erro_sistema(errno)};
    if (::rename(temporario.c_str(), caminho.c_str()) != 0) throw Falha{texto_erro_sistema(errno)};
  } catch (...) {
    fd.fechar();
    ::unlink(temporario.c_str());
    throw;
  }
}

fs::path pasta_documentos(const Pastas& pastas, const std::string& sub) {
  const fs::path relativo(sub);
  if (relativo.is_absolute() || std::any_of(relativo.begin(), relativo.end(), [](const fs::path& p) { return p == ".."; }))
    throw Falha{"argumento `sub` inválido no comando pasta_documentos: use um nome de pasta relativo, sem \"..\""};
  fs::path pasta = (area_documentos(pastas) / relativo).lexically_normal();
  if (pasta.filename().empty()) pasta = pasta.parent_path();  // no trailing separator
  std::error_code erro;
  fs::create_directories(pasta, erro);
  if (erro) throw Falha{texto_erro_sistema(erro.value())};
  return pasta;
}

void limpar_backups(const fs::path& pasta, std::uint64_t manter) {
  std::error_code erro;
  fs::directory_iterator it(pasta, erro);
  if (erro) throw Falha{texto_erro_sistema(erro.value())};
  std::vector<fs::path> automaticos;
  for (; it != fs::directory_iterator(); it.increment(erro)) {
    if (erro) break;
    const std::string nome = utf8_valido(it->path().filename().native());
    if (comeca_com(nome, "quintabel_auto_") && termina_com(nome, ".db")) automaticos.push_back(it->path());
  }
  if (automaticos.size() <= manter) return;
  std::sort(automaticos.begin(), automaticos.end());
  const auto apagar = automaticos.size() - manter;
  for (std::size_t i = 0; i < apagar; ++i) fs::remove(automaticos[i], erro);  // failures skipped
}

std::vector<ArquivoListado> listar_backups(const fs::path& pasta) {
  std::error_code erro;
  fs::directory_iterator it(pasta, erro);
  if (erro == std::errc::no_such_file_or_directory) return {};
  if (erro) throw Falha{texto_erro_sistema(erro.value())};
  std::vector<ArquivoListado> achados;
  for (; it != fs::directory_iterator(); it.increment(erro)) {
    if (erro) throw Falha{texto_erro_sistema(erro.value())};
    const std::string nome = utf8_valido(it->path().filename().native());
    if (!termina_com(nome, ".db")) continue;
    struct stat info {};
    // An entry removed or unreadable meanwhile is not offered: it could not be restored either.
    if (::stat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    achados.push_back(ArquivoListado{it->path(), nome, static_cast<std::uint64_t>(info.st_size),
                                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 +
                                         info.st_mtim.tv_nsec / 1000000});
  }
  return achados;
}

void liberar_destino(const Pastas& pastas, const fs::path& destino) {
  std::error_code erro;
  const fs::path pasta = fs::weakly_canonical(fs::absolute(destino, erro).parent_path(), erro);
  if (!erro && pasta == fs::weakly_canonical(pastas.dados, erro) && !erro) {
    throw Falha{"Não foi possível substituir o arquivo: ele faz parte dos dados em uso pelo Quintabel."};
  }
  if (::unlink(destino.c_str()) == 0 || errno == ENOENT) return;
  throw Falha{"Não foi possível substituir o arquivo: " + texto_erro_sistema(errno)};
}

}  // namespace quintabel
