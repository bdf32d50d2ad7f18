// The desktop program's command line: the automation switch and the folders
// it alone may set.
#include <gtest/gtest.h>

#include "opcoes_programa.hpp"

namespace quintabel::teste {
namespace {

using Lista = std::vector<std::string>;

// Turns an optional path into an optional string, so that EXPECT_EQ compares and prints plain
// text. An absent folder stays nullopt and is not confused with an empty path.
std::optional<std::string> texto(const std::optional<std::filesystem::path>& pasta) {
  if (!pasta) return std::nullopt;
  return pasta->string();
}

TEST(OpcoesPrograma, AceitasEmQualquerOrdem) {
  struct Caso {
    Lista argumentos;
    bool automacao;
    std::optional<std::string> dados, documentos;
  };
  // The last row shows that the word after --dados is taken as its value whatever it looks like:
  // the first "--automacao" becomes the folder and the second is the switch, so it does not count
  // as a repeat.
  const std::vector<Caso> casos = {
      {{}, false, std::nullopt, std::nullopt},
      {{"--automacao"}, true, std::nullopt, std::nullopt},
      {{"--automacao", "--dados", "/tmp/d"}, true, "/tmp/d", std::nullopt},
      {{"--documentos", "docs", "--automacao", "--dados", "/tmp/d"}, true, "/tmp/d", "docs"},
      {{"--dados", "--automacao", "--automacao"}, true, "--automacao", std::nullopt},
  };
  for (const auto& caso : casos) {
    const auto opcoes = ler_opcoes_programa(caso.argumentos);
    // An ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(opcoes.has_value()) << ::testing::PrintToString(caso.argumentos);
    EXPECT_EQ(opcoes->automacao, caso.automacao);
    EXPECT_EQ(texto(opcoes->dados), caso.dados);
    EXPECT_EQ(texto(opcoes->documentos), caso.documentos);
  }
}

TEST(OpcoesPrograma, RecusadasSemEfeitoParcial) {
  const std::vector<Lista> casos = {
      {"--dados", "/tmp/d"},                       // folders only with automation
      {"--documentos", "/tmp/d"},
      {"--automacao", "--automacao"},
      {"--automacao", "--dados"},                  // value missing
      {"--automacao", "--dados", ""},
      {"--automacao", "--dados", "a", "--dados", "b"},
      {"--automacao", "--porta", "8080"},
      {"arquivo.db"},
      {"--AUTOMACAO"},
      {"--automacao=1"},
  };
  // One wrong argument voids the whole list: even where a valid --automacao comes first, the
  // answer is nullopt and not a half-filled set of options.
  for (const auto& caso : casos) EXPECT_FALSE(ler_opcoes_programa(caso).has_value()) << ::testing::PrintToString(caso);
}

}  // namespace
}  // namespace quintabel::teste
