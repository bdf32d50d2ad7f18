// The diagnostics log: line format, line feeds, rotation, the two commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "apoio.hpp"
#include "diagnostico.hpp"

namespace quintabel::teste {
namespace {

namespace fs = std::filesystem;

// Matches 21 characters: 10 of date, a space, 8 of time and two spaces. The sizes below count on
// that.
const std::regex CARIMBO(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  )");

TEST(Log, UmaLinhaPorEventoComCarimboLocal) {
  // A line feed inside the text becomes " | ", which keeps an event on one line; a carriage return
  // stays. A final line feed is replaced too, and an empty text still gives a stamp and a line
  // end.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"tela carregada", "tela carregada"},
      {"a\nb\nc", "a | b | c"},
      {"termina\n", "termina | "},
      {"cr\r\nfica", "cr\r | fica"},
      {"", ""},
      {"ação ✓", "ação ✓"},
  };
  for (const auto& [texto, esperado] : casos) {
    // A new folder per case, so the log holds just this one line.
    PastaTemporaria pasta;
    gravar_log(pasta.caminho(), texto);
    const auto conteudo = ler(pasta / "diagnostico.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(conteudo, m, CARIMBO)) << conteudo;
    EXPECT_EQ(conteudo.substr(m.length()), esperado + "\n") << texto;
  }
  PastaTemporaria pasta;
  gravar_log(pasta.caminho(), "um");
  gravar_log(pasta.caminho(), "dois");
  const auto conteudo = ler(pasta / "diagnostico.log");
  // Two stamps of 21, "um" with its line feed (3) and "dois" with its own (5): 50 bytes.
  EXPECT_EQ(conteudo.size(), 2 * 21 + 3 + 5);
  // Starts right after the first stamp; the final "2" is the first digit of the next line's year.
  EXPECT_EQ(conteudo.substr(21, 4), "um\n2");
}

TEST(Log, RodaAcimaDe524288Bytes) {
  struct Caso {
    std::uintmax_t tamanho;
    bool roda;
  };
  // 524288 bytes is still within the limit, and one more rotates. The size that counts is the one
  // before the new line is added.
  for (const auto [tamanho, roda] : {Caso{524289, true}, Caso{524288, false}, Caso{0, false}}) {
    PastaTemporaria pasta;
    const std::string antigo(tamanho, 'x');
    escrever(pasta / "diagnostico.log", antigo);
    // An older generation is already there, to show that rotation replaces it and that it stays
    // untouched otherwise.
    escrever(pasta / "diagnostico.old.log", "geração anterior");
    gravar_log(pasta.caminho(), "nova");
    const auto atual = ler(pasta / "diagnostico.log");
    if (roda) {
      EXPECT_EQ(ler(pasta / "diagnostico.old.log"), antigo);
      // The new file holds just the stamp and "nova" with its line feed.
      EXPECT_EQ(atual.size(), 21u + 5u);
    } else {
      EXPECT_EQ(ler(pasta / "diagnostico.old.log"), "geração anterior");
      EXPECT_EQ(atual.substr(0, tamanho), antigo);
      EXPECT_EQ(atual.size(), tamanho + 21u + 5u);
    }
  }
}

TEST(Log, FalhasDoLogNaoChegamAoUsuario) {
  PastaTemporaria pasta;
  // The folder is missing, so the line is lost without an exception.
  EXPECT_NO_THROW(gravar_log(pasta / "não existe", "perdida"));
  fs::create_directories(pasta / "diagnostico.log");  // cannot be opened as a file
  EXPECT_NO_THROW(gravar_log(pasta.caminho(), "perdida"));
}

TEST(Log, ComandosRegistrarEArquivo) {
  PastaTemporaria pasta;
  const auto pastas = pasta.pastas();
  // Asking for the path creates the data folder but not the log file.
  EXPECT_EQ(arquivo_log(pastas), pastas.dados / "diagnostico.log");  // before any line
  EXPECT_TRUE(fs::is_directory(pastas.dados));
  EXPECT_FALSE(fs::exists(pastas.dados / "diagnostico.log"));
  registrar_log(pastas, "x");
  EXPECT_TRUE(fs::exists(pastas.dados / "diagnostico.log"));

  escrever(pasta / "arquivo", "");
  // The data folder would sit beneath a regular file. Unlike a lost line, failing to create that
  // folder reaches the caller from both commands.
  const Pastas impossivel{pasta / "arquivo" / "dados", pasta / "docs"};
  try {
    registrar_log(impossivel, "x");
    ADD_FAILURE() << "sem falha";
  } catch (const Falha& f) {
    EXPECT_EQ(f.texto, "Not a directory (os error 20)");
  }
  EXPECT_THROW(arquivo_log(impossivel), Falha);
}

}  // namespace
}  // namespace quintabel::teste
