/*
 * Saves, reads, lists and deletes host files, turning the failures the user should hear about into
 * Falha. The filesystem calls take an error_code, so a failure can be reported in the system's
 * words. Saving writes a temporary file and puts it in place of the target. Backups are recognised
 * by name alone: pruning considers the automatic ones, while listing also offers other ".db"
 * files. The functions share no state except the counter that keeps temporary names apart.
 */
#include "arquivos.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>
#include <vector>

#include "resposta.hpp"
#include "sistema.hpp"
#include "sistema_operacional.hpp"

namespace quintabel {

namespace fs = std::filesystem;

namespace {

bool comeca_com(const std::string& s, std::string_view p) { return s.size() >= p.size() && s.compare(0, p.size(), p) == 0; }
bool termina_com(const std::string& s, std::string_view p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

}  // namespace

void salvar_binario(const fs::path& caminho_pedido, std::span<const std::uint8_t> dados) {
  std::error_code erro;
  fs::path caminho = caminho_pedido;
  // Writing through a link replaces the file it points to, not the link.
  if (fs::is_symlink(caminho, erro)) {
    // When the target cannot be resolved, the path stays as it was asked for.
    const auto alvo = fs::weakly_canonical(caminho, erro);
    if (!erro) caminho = alvo;
  }
  const auto pasta = caminho.parent_path();
  // A bare file name has no parent; the current folder is used then and nothing needs creating. A
  // folder that already exists is not an error.
  if (!pasta.empty()) {
    fs::create_directories(pasta, erro);
    if (erro) throw Falha{texto_erro_sistema(erro)};
  }

  // The process id keeps two running programs apart and the counter two saves of one process: for
  // "a.pdf" in process 812 the names are ".a.pdf.quintabel-812-0.tmp", then
  // ".a.pdf.quintabel-812-1.tmp".
  static std::atomic<unsigned> contador{0};
  fs::path nome_temporario(".");
  nome_temporario += caminho.filename();
  nome_temporario += ".quintabel-" + std::to_string(so::id_do_processo()) + "-" +
                     std::to_string(contador.fetch_add(1)) + ".tmp";
  // Being in the target's folder keeps both names on one filesystem, which a rename needs.
  const auto temporario = (pasta.empty() ? fs::path(".") : pasta) / nome_temporario;
  so::gravar_arquivo_novo(temporario, dados);
  // A nonzero result is the system's error number. The temporary file is deleted then, so that a
  // failed save leaves nothing behind.
  if (const int falha = so::substituir_arquivo(temporario, caminho)) {
    so::apagar_arquivo(temporario);
    throw Falha{texto_erro_sistema(falha)};
  }
}

std::vector<std::uint8_t> ler_arquivo(const fs::path& caminho, std::uint64_t maximo) {
  if (const auto erro = so::erro_ao_ler(caminho)) throw Falha{*erro};
  std::error_code erro;
  // Checked before the size, because the size reported for a folder depends on the implementation.
  if (fs::is_directory(caminho, erro)) throw Falha{texto_erro_sistema(std::make_error_code(std::errc::is_a_directory))};
  const auto tamanho = fs::file_size(caminho, erro);
  if (erro) throw Falha{texto_erro_sistema(erro)};
  if (tamanho > maximo) {
    // Whole multiples of 1048576 are shown in MB: 20971520 gives "20 MB", while 1500 gives "1500
    // bytes". The test for zero keeps a limit of 0 from reading "0 MB".
    const auto limite = maximo > 0 && maximo % 1048576 == 0 ? std::to_string(maximo / 1048576) + " MB"
                                                             : std::to_string(maximo) + " bytes";
    throw Falha{"O arquivo passa de " + limite + " e não pode ser lido."};
  }
  std::ifstream entrada(caminho, std::ios::binary);
  // The buffer has the size measured above, so a file that grows meanwhile is cut there and
  // `maximo` still holds.
  std::vector<std::uint8_t> dados(static_cast<std::size_t>(tamanho));
  entrada.read(reinterpret_cast<char*>(dados.data()), static_cast<std::streamsize>(dados.size()));
  // A file that shrank meanwhile is read as far as it goes.
  dados.resize(static_cast<std::size_t>(entrada.gcount()));
  // A short read sets eofbit and failbit but not badbit, so this catches real input errors and not
  // a file that shrank.
  if (entrada.bad()) throw Falha{texto_erro_sistema(std::make_error_code(std::errc::io_error))};
  return dados;
}

fs::path pasta_documentos(const Pastas& pastas, const std::string& sub) {
  // The check below goes by path component: "a/../b" is refused, but a folder named "a..b" is
  // accepted.
  const fs::path relativo = caminho_de_texto(sub);
  // A root of any kind ("/x", and on Windows "C:x" or "\\x", which are not
  // absolute yet would replace the area when joined) is refused with the rest.
  if (relativo.has_root_path() || std::any_of(relativo.begin(), relativo.end(), [](const fs::path& p) { return p == ".."; }))
    throw Falha{"argumento `sub` inválido no comando pasta_documentos: use um nome de pasta relativo, sem \"..\""};
  fs::path pasta = (area_documentos(pastas) / relativo).lexically_normal();
  // An empty `sub`, or one ending in a slash such as "notas/", leaves an empty last component
  // here; an empty `sub` thus gives the documents area itself.
  if (pasta.filename().empty()) pasta = pasta.parent_path();  // no trailing separator
  std::error_code erro;
  fs::create_directories(pasta, erro);
  if (erro) throw Falha{texto_erro_sistema(erro)};
  return pasta;
}

void limpar_backups(const fs::path& pasta, std::uint64_t manter) {
  std::error_code erro;
  fs::directory_iterator it(pasta, erro);
  if (erro) throw Falha{texto_erro_sistema(erro)};
  std::vector<fs::path> automaticos;
  for (; it != fs::directory_iterator(); it.increment(erro)) {
    if (erro) break;
    const std::string nome = texto_de_caminho(it->path().filename());
    if (comeca_com(nome, "quintabel_auto_") && termina_com(nome, ".db")) automaticos.push_back(it->path());
  }
  // Also keeps the unsigned subtraction below from wrapping around.
  if (automaticos.size() <= manter) return;
  // The paths share one folder, so this orders them by file name; modification times play no part.
  // With five files and `manter` 3, the two lowest names are deleted.
  std::sort(automaticos.begin(), automaticos.end());
  const auto apagar = automaticos.size() - manter;
  for (std::size_t i = 0; i < apagar; ++i) fs::remove(automaticos[i], erro);  // failures skipped
}

std::vector<ArquivoListado> listar_backups(const fs::path& pasta) {
  std::error_code erro;
  fs::directory_iterator it(pasta, erro);
  if (erro == std::errc::no_such_file_or_directory) return {};
  if (erro) throw Falha{texto_erro_sistema(erro)};
  std::vector<ArquivoListado> achados;
  for (; it != fs::directory_iterator(); it.increment(erro)) {
    if (erro) throw Falha{texto_erro_sistema(erro)};
    const std::string nome = texto_de_caminho(it->path().filename());
    if (!termina_com(nome, ".db")) continue;
    // An entry removed or unreadable meanwhile is not offered: it could not be restored either.
    std::error_code falha;
    if (!fs::is_regular_file(it->path(), falha)) continue;
    const auto tamanho = fs::file_size(it->path(), falha);
    if (falha) continue;
    const auto alterado = fs::last_write_time(it->path(), falha);
    if (falha) continue;
    // The file clock may count from an epoch of its own; to_sys converts to the system clock,
    // which counts from 1970.
    const auto instante = std::chrono::file_clock::to_sys(alterado);
    achados.push_back(ArquivoListado{
        it->path(), nome, static_cast<std::uint64_t>(tamanho),
        static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(instante.time_since_epoch()).count())});
  }
  return achados;
}

void liberar_destino(const Pastas& pastas, const fs::path& destino) {
  std::error_code erro;
  const fs::path pasta = fs::weakly_canonical(fs::absolute(destino, erro).parent_path(), erro);
  bool dos_dados = false;
  if (!erro) {
    // Both folders are resolved, so a link or ".." leading to the data folder is recognised. The
    // comparison goes component by component and needs equal lengths: a file directly in the data
    // folder matches, one in a subfolder does not.
    const fs::path dados = fs::weakly_canonical(pastas.dados, erro);
    dos_dados = !erro && std::equal(pasta.begin(), pasta.end(), dados.begin(), dados.end(),
                                    [](const fs::path& a, const fs::path& b) { return so::mesmo_nome(a, b); });
  }
  if (dos_dados) throw Falha{"Não foi possível substituir o arquivo: ele faz parte dos dados em uso pelo Quintabel."};
  if (const int falha = so::apagar_arquivo(destino))
    throw Falha{"Não foi possível substituir o arquivo: " + texto_erro_sistema(falha)};
}

}  // namespace quintabel
