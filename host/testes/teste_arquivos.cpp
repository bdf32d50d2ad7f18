// Host file commands and the data folder.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "apoio.hpp"
#include "arquivos.hpp"
#include "sistema.hpp"

namespace quintabel::teste {
namespace {

namespace fs = std::filesystem;

// Converts char by char, so a UTF-8 byte above 0x7f keeps its bit pattern as an unsigned value.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Runs the call and gives back the text of the Falha it throws. Other exception types pass through
// and fail the test. When nothing is thrown, the marker text differs from the expected messages,
// so a comparison with one of them fails too.
template <class F>
std::string falha_de_chamada(F&& f) {
  try {
    f();
  } catch (const Falha& falha) {
    return falha.texto;
  }
  return "<sem falha>";
}

// Directory iteration has no defined order, so the names are sorted before being compared. Folders
// and hidden files are included, which lets a leftover temporary file show up.
std::vector<std::string> nomes(const fs::path& pasta) {
  std::vector<std::string> saida;
  for (const auto& e : fs::directory_iterator(pasta)) saida.push_back(e.path().filename().string());
  std::sort(saida.begin(), saida.end());
  return saida;
}

// Pins the format that later tests rely on: the system's message, then its code in parentheses.
TEST(TextoDeErro, MensagemDoSistemaECodigo) {
  EXPECT_EQ(texto_erro_sistema(2), "No such file or directory (os error 2)");
  EXPECT_EQ(texto_erro_sistema(13), "Permission denied (os error 13)");
}

TEST(PastaDados, CriaComOsPaisOuFalhaComOTextoDoSistema) {
  PastaTemporaria pasta;
  const Pastas pastas{pasta / "a" / "b" / "quintabel", pasta / "docs"};
  EXPECT_EQ(pasta_dados(pastas), pastas.dados);
  EXPECT_TRUE(fs::is_directory(pastas.dados));
  // The second call finds the folder already there and must succeed with the same path.
  EXPECT_EQ(pasta_dados(pastas), pastas.dados);
  escrever(pasta / "arquivo", "");
  // "arquivo" is a regular file, so no folder can be created beneath it and the system answers
  // with code 20.
  EXPECT_EQ(falha_de_chamada([&] { pasta_dados(Pastas{pasta / "arquivo" / "x", {}}); }),
            "Not a directory (os error 20)");
}

TEST(SalvarBinario, CriaPastasESubstituiPorInteiro) {
  PastaTemporaria pasta;
  const auto alvo = pasta / "Recibos" / "2024" / "recibo.pdf";
  salvar_binario(alvo, bytes("conteúdo longo do primeiro arquivo"));
  EXPECT_EQ(ler(alvo), "conteúdo longo do primeiro arquivo");
  // The second content is shorter than the first, so bytes left over from an overwrite in place
  // would show. The empty content after it must leave a file of 0 bytes, not remove the file.
  salvar_binario(alvo, bytes("curto"));
  EXPECT_EQ(ler(alvo), "curto");
  salvar_binario(alvo, {});
  EXPECT_TRUE(fs::exists(alvo));
  EXPECT_EQ(fs::file_size(alvo), 0u);
  EXPECT_EQ(nomes(alvo.parent_path()), std::vector<std::string>{"recibo.pdf"});  // no temporary file left
}

// The file size limit exists on POSIX systems only.
#ifndef _WIN32
TEST(SalvarBinario, EscritaQueFalhaMantemOArquivoAnterior) {
  PastaTemporaria pasta;
  const auto alvo = pasta / "dados.csv";
  salvar_binario(alvo, bytes("versão boa"));

  // A real write failure: the file size limit makes write() fail with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  // The limits in force are saved because they belong to the whole process, not to this test.
  rlimit antes{};
  getrlimit(RLIMIT_FSIZE, &antes);
  // Copying first leaves the hard limit as it was. Lowering just the soft limit is what allows an
  // unprivileged process to raise it again afterwards.
  rlimit limite = antes;
  limite.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &limite);
  // 4096 bytes cannot fit under the limit of 64. The message is kept in a variable so that the
  // checks can wait until the limit is restored.
  const auto texto = falha_de_chamada([&] { salvar_binario(alvo, std::vector<std::uint8_t>(4096, 'z')); });
  // Restored before the checks, since the limit would also apply to test output that goes to a
  // file.
  setrlimit(RLIMIT_FSIZE, &antes);

  EXPECT_EQ(texto, "File too large (os error 27)");
  EXPECT_EQ(ler(alvo), "versão boa");
  EXPECT_EQ(nomes(pasta.caminho()), std::vector<std::string>{"dados.csv"});
}
#endif

TEST(SalvarBinario, FalhasDevolvemOTextoDoSistema) {
  PastaTemporaria pasta;
  fs::create_directories(pasta / "uma_pasta");
  escrever(pasta / "uma_pasta" / "dentro", "fica");
  // A folder in the target's place is refused with code 21, and what it holds must survive the
  // attempt.
  EXPECT_EQ(falha_de_chamada([&] { salvar_binario(pasta / "uma_pasta", bytes("x")); }), "Is a directory (os error 21)");
  EXPECT_EQ(ler(pasta / "uma_pasta" / "dentro"), "fica");
  escrever(pasta / "arquivo", "");
  // Here the parent is a regular file, so the failure comes from the path and not from the target
  // itself.
  EXPECT_EQ(falha_de_chamada([&] { salvar_binario(pasta / "arquivo" / "x.pdf", bytes("x")); }),
            "Not a directory (os error 20)");
}

TEST(SalvarBinario, AtravesDeUmLinkSubstituiOAlvo) {
  PastaTemporaria pasta;
  escrever(pasta / "real.pdf", "velho");
  fs::create_symlink(pasta / "real.pdf", pasta / "link.pdf");
  salvar_binario(pasta / "link.pdf", bytes("novo"));
  // The link must still be a link. Renaming a new file over the link's own name would turn it into
  // a regular file and leave "velho" in real.pdf.
  EXPECT_TRUE(fs::is_symlink(pasta / "link.pdf"));
  EXPECT_EQ(ler(pasta / "real.pdf"), "novo");
}

TEST(LerArquivo, DevolveOsBytesOuExplicaPorQueNao) {
  PastaTemporaria pasta;
  // The explicit length 7 is needed because the text holds a NUL, where a plain C string would
  // end. 0xe3 and 0xff do not form valid UTF-8 here, so a reader that treated the content as text
  // would change or reject it.
  escrever(pasta / "contatos.vcf", std::string("Jo\xe3o\0;\xff", 7));
  // The limit is inclusive: 7 bytes pass with a limit of 7, while the same file is refused further
  // down with a limit of 6.
  EXPECT_EQ(ler_arquivo(pasta / "contatos.vcf", 7), (std::vector<std::uint8_t>{'J', 'o', 0xe3, 'o', 0, ';', 0xff}));
  escrever(pasta / "vazio.csv", "");
  // An empty file passes even with a limit of 0.
  EXPECT_TRUE(ler_arquivo(pasta / "vazio.csv", 0).empty());
  // The system's own words, for the code each system gives.
#ifdef _WIN32
  const int nao_existe = 2, eh_pasta = 5;  // ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED
#else
  const int nao_existe = ENOENT, eh_pasta = EISDIR;
#endif
  EXPECT_EQ(falha_de_chamada([&] { ler_arquivo(pasta / "nao_existe.csv", 100); }), texto_erro_sistema(nao_existe));
  EXPECT_EQ(falha_de_chamada([&] { ler_arquivo(pasta.caminho(), 100); }), texto_erro_sistema(eh_pasta));
  // One byte over 3 MiB. The message names the limit and not the file's size: 2 * 1048576 is told
  // as "2 MB", and a small limit such as 6 is told in bytes.
  escrever(pasta / "grande.csv", std::string(3 * 1048576 + 1, 'x'));
  EXPECT_EQ(falha_de_chamada([&] { ler_arquivo(pasta / "grande.csv", 2 * 1048576); }),
            "O arquivo passa de 2 MB e não pode ser lido.");
  EXPECT_EQ(falha_de_chamada([&] { ler_arquivo(pasta / "contatos.vcf", 6); }), "O arquivo passa de 6 bytes e não pode ser lido.");
  // The same file is read in full once the limit equals its size, so the refusal above came from
  // the limit alone.
  EXPECT_EQ(ler_arquivo(pasta / "grande.csv", 3 * 1048576 + 1).size(), 3u * 1048576 + 1);
}

TEST(PastaDocumentos, CriaEDevolveOCaminhoSemSeparadorFinal) {
  PastaTemporaria pasta;
  const auto pastas = pasta.pastas();
  const auto esperado = pastas.documentos / "Quintabel" / "Backups";
  EXPECT_EQ(pasta_documentos(pastas, "Backups"), esperado);
  EXPECT_TRUE(fs::is_directory(esperado));
  EXPECT_EQ(pasta_documentos(pastas, "Backups"), esperado);
  // As filesystem paths "Backups/" and "Backups" are unequal, so this fails if the trailing
  // separator is kept.
  EXPECT_EQ(pasta_documentos(pastas, "Backups/"), esperado);
  EXPECT_EQ(pasta_documentos(pastas, "Recibos/2024"), pastas.documentos / "Quintabel" / "Recibos" / "2024");
  // An empty name stands for the Quintabel folder itself.
  EXPECT_EQ(pasta_documentos(pastas, ""), pastas.documentos / "Quintabel");
  // Three ways out of the folder: climbing at once, an absolute path, and climbing further than
  // the path went down, as "a/../../b" amounts to "../b".
  for (const std::string sub : {"../fora", "/etc", "a/../../b"})
    EXPECT_NE(falha_de_chamada([&] { pasta_documentos(pastas, sub); }).find("argumento `sub` inválido"),
              std::string::npos)
        << sub;
  escrever(pasta / "bloqueio", "");
  // The documents folder is itself a regular file here, so nothing can be created under it.
  EXPECT_EQ(falha_de_chamada([&] { pasta_documentos(Pastas{{}, pasta / "bloqueio"}, "Backups"); }),
            "Not a directory (os error 20)");
}

TEST(LimparBackups, MantemOsUltimosAutomaticos) {
  // The day is padded to two digits, so sorting by name is sorting by date: "02" comes before
  // "10".
  const auto automatico = [](int dia) {
    char nome[40];
    std::snprintf(nome, sizeof nome, "quintabel_auto_2024-01-%02d.db", dia);
    return std::string(nome);
  };
  // primeiro_mantido is the lowest day that survives, quantos - manter + 1 but at least 1. Ten
  // files keeping 8 gives 3, so days 1 and 2 go. Ten keeping 0 gives 11, past the last day, so
  // none stays.
  struct Caso {
    int quantos;
    std::uint64_t manter;
    int primeiro_mantido;
  };
  for (const auto [quantos, manter, primeiro] : {Caso{10, 8, 3}, Caso{8, 8, 1}, Caso{5, 8, 1}, Caso{10, 0, 11},
                                                  Caso{3, 1, 3}, Caso{0, 8, 1}}) {
    PastaTemporaria pasta;
    // Near misses in prefix, letter case or ending. They must survive in all cases, even when
    // manter is 0, and must not take up places among the kept ones.
    std::vector<std::string> outros = {"quintabel_backup_2024-01-01.db", "Quintabel_auto_2024-01-01.db",
                                       "QUINTABEL_AUTO_2024-01-01.db", "quintabel_auto_2024-01-01.db.bak",
                                       "notas.txt", "quintabel.db"};
    // Created newest first, so the order of creation says nothing.
    for (int dia = quantos; dia >= 1; --dia) escrever(pasta / automatico(dia), "b");
    for (const auto& nome : outros) escrever(pasta / nome, "o");
    limpar_backups(pasta.caminho(), manter);
    std::vector<std::string> esperado = outros;
    for (int dia = primeiro; dia <= quantos; ++dia) esperado.push_back(automatico(dia));
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(nomes(pasta.caminho()), esperado) << quantos << " manter " << manter;
  }
}

TEST(LimparBackups, PastaQueNaoPodeSerListada) {
  PastaTemporaria pasta;
  EXPECT_EQ(falha_de_chamada([&] { limpar_backups(pasta / "nao-existe", 8); }),
            "No such file or directory (os error 2)");
  // A matching entry that cannot be deleted is skipped silently.
  fs::create_directories(pasta / "quintabel_auto_2024-01-01.db" / "cheia");
  escrever(pasta / "quintabel_auto_2024-01-02.db", "");
  // Keeping 0 makes both entries candidates. The folder is not empty and cannot be deleted, yet
  // the file beside it must still go.
  EXPECT_NO_THROW(limpar_backups(pasta.caminho(), 0));
  EXPECT_EQ(nomes(pasta.caminho()), std::vector<std::string>{"quintabel_auto_2024-01-01.db"});
}

TEST(ListarBackups, ArquivosDbComTamanhoEData) {
  PastaTemporaria pasta;
  // ms counts from the Unix epoch. File times may use another epoch, so the instant is converted
  // to file_clock before it is set.
  const auto datar = [](const fs::path& arquivo, std::int64_t ms) {
    const std::chrono::sys_time<std::chrono::milliseconds> instante{std::chrono::milliseconds{ms}};
    fs::last_write_time(arquivo, std::chrono::file_clock::from_sys(instante));
  };
  struct Caso {
    std::string nome;
    std::string conteudo;
    std::int64_t modificado;
  };
  // The odd milliseconds, 123 and 999, reveal a time cut to whole seconds. The third name has a
  // space, an accent and no "quintabel" prefix: the .db ending is enough to be listed. Its content
  // is empty, so size 0 must be listed as well.
  const std::vector<Caso> listados = {{"quintabel_auto_2024-01-01.db", "abc", 1704117600123},
                                      {"quintabel_backup_2024-02-10.db", std::string(5000, 'x'), 1707577200000},
                                      {"cópia do pendrive.db", "", 1600000000999}};
  for (const auto& c : listados) {
    escrever(pasta / c.nome, c.conteudo);
    datar(pasta / c.nome, c.modificado);
  }
  // Not offered: other extensions, a database's companions, a folder, a link to nothing.
  for (const auto* nome : {"notas.txt", "quintabel_auto_2024-01-01.db-wal", "velho.db.bak"}) escrever(pasta / nome, "o");
  fs::create_directories(pasta / "pasta.db");
  // The target "sumiu" does not exist, so following the link finds no file despite the .db name.
  fs::create_symlink(pasta / "sumiu", pasta / "quebrado.db");

  auto achados = listar_backups(pasta.caminho());
  // No listing order is expected, so both sides are sorted by name before being compared pair by
  // pair.
  std::sort(achados.begin(), achados.end(), [](const auto& a, const auto& b) { return a.nome < b.nome; });
  // Stops on a count mismatch, as the loop below uses one index for both lists.
  ASSERT_EQ(achados.size(), listados.size());
  std::vector<Caso> esperados = listados;
  std::sort(esperados.begin(), esperados.end(), [](const auto& a, const auto& b) { return a.nome < b.nome; });
  for (std::size_t i = 0; i < achados.size(); ++i) {
    EXPECT_EQ(achados[i].nome, esperados[i].nome);
    EXPECT_EQ(achados[i].caminho, pasta / esperados[i].nome);
    EXPECT_EQ(achados[i].tamanho, esperados[i].conteudo.size()) << esperados[i].nome;
    EXPECT_EQ(achados[i].modificado, esperados[i].modificado) << esperados[i].nome;
  }
}

TEST(ListarBackups, PastaAusenteNadaTemEPastaIlegivelFalha) {
  PastaTemporaria pasta;
  // A folder that was not created yet means no backups, which differs from one that exists as
  // something unreadable.
  EXPECT_TRUE(listar_backups(pasta / "nunca-criada").empty());
  escrever(pasta / "arquivo", "");
  EXPECT_EQ(falha_de_chamada([&] { listar_backups(pasta / "arquivo"); }), "Not a directory (os error 20)");
}

TEST(LiberarDestino, ApagaOuExplica) {
  PastaTemporaria pasta;
  const Pastas pastas{pasta / "dados", pasta / "documentos"};
  // Binds pastas for the calls below. The local name hides the function, so the call inside has to
  // be qualified.
  const auto liberar_destino = [&](const fs::path& destino) { quintabel::liberar_destino(pastas, destino); };
  // Nothing to delete counts as success, since the destination is already free.
  EXPECT_NO_THROW(liberar_destino(pasta / "nao-existe.db"));
  escrever(pasta / "backup.db", "velho");
  liberar_destino(pasta / "backup.db");
  EXPECT_FALSE(fs::exists(pasta / "backup.db"));
  fs::create_directories(pasta / "pasta.db");
  // A folder is not removed to make room. The system's reason follows a fixed explanation in the
  // message.
  EXPECT_EQ(falha_de_chamada([&] { liberar_destino(pasta / "pasta.db"); }),
            "Não foi possível substituir o arquivo: Is a directory (os error 21)");
  EXPECT_TRUE(fs::exists(pasta / "pasta.db"));
  escrever(pasta / "arquivo", "");
  EXPECT_EQ(falha_de_chamada([&] { liberar_destino(pasta / "arquivo" / "x.db"); }),
            "Não foi possível substituir o arquivo: Not a directory (os error 20)");
}

TEST(LiberarDestino, NuncaApagaOsDadosEmUso) {
  PastaTemporaria pasta;
  const Pastas pastas{pasta / "dados", pasta / "documentos"};
  fs::create_directories(pastas.dados / "sub");
  escrever(pastas.dados / "quintabel.db", "vivo");
  escrever(pastas.dados / "quintabel.db-wal", "vivo");
  // A second way into the data folder, so that its files can be reached by a path that does not
  // name it.
  fs::create_directory_symlink(pastas.dados, pasta / "atalho");
  const std::string recusa = "Não foi possível substituir o arquivo: ele faz parte dos dados em uso pelo Quintabel.";
  // Two live files through four paths: directly, the -wal companion, by way of "sub/..", and
  // through the link. The last two show that comparing the path as written would not be enough.
  for (const fs::path& destino : {pastas.dados / "quintabel.db", pastas.dados / "quintabel.db-wal",
                                  pastas.dados / "sub" / ".." / "quintabel.db", pasta / "atalho" / "quintabel.db"}) {
    EXPECT_EQ(falha_de_chamada([&] { liberar_destino(pastas, destino); }), recusa) << destino;
  }
  // The refusal alone does not prove that the files were left alone, so their content is read
  // back.
  EXPECT_EQ(ler(pastas.dados / "quintabel.db"), "vivo");
  EXPECT_EQ(ler(pastas.dados / "quintabel.db-wal"), "vivo");
  escrever(pastas.dados / "sub" / "copia.db", "");
  // A copy in a subfolder of the data folder may be replaced: being inside that folder is not by
  // itself a reason to refuse.
  EXPECT_NO_THROW(liberar_destino(pastas, pastas.dados / "sub" / "copia.db"));
}

}  // namespace
}  // namespace quintabel::teste
