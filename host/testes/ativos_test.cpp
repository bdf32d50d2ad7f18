/*
 * Checks the lookup and decompression of the page's carried files. The first tests build Brotli
 * data with comprimir, so they depend on no build output; the last one reads the table carried by
 * the program and needs the built page in it.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <brotli/encode.h>

#include "nucleo/ativos.hpp"
#include "nucleo/resposta.hpp"

namespace quintabel {
namespace {

std::vector<unsigned char> comprimir(const std::string& texto) {
  // The buffer starts at the encoder's upper bound; tamanho goes in as its capacity and comes out
  // as the bytes written.
  std::vector<unsigned char> saida(BrotliEncoderMaxCompressedSize(texto.size()) + 16);
  std::size_t tamanho = saida.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, texto.size(),
                                    reinterpret_cast<const std::uint8_t*>(texto.data()), &tamanho, saida.data()));
  saida.resize(tamanho);
  return saida;
}

TEST(Ativos, ProcuraPorCaminho) {
  const auto html = comprimir("<p>oi</p>");
  const auto js = comprimir("1+1");
  // The last number is the uncompressed size: "<p>oi</p>" has 9 bytes.
  const std::array<Ativo, 2> tabela = {{
      {"/assets/a.js", "text/javascript; charset=utf-8", js, 3},
      {"/index.html", "text/html; charset=utf-8", html, 9},
  }};
  // Query and fragment are cut off before the lookup, and "/" or "" leads to the page. Otherwise
  // the match is exact: letter case, the leading slash and ".." all count. nullptr means no match.
  const struct {
    const char* pedido;
    const char* achado;
  } casos[] = {
      {"/", "/index.html"},         {"", "/index.html"},          {"/index.html", "/index.html"},
      {"/?token=x", "/index.html"}, {"/assets/a.js#y", "/assets/a.js"}, {"/assets/a.js?v=2", "/assets/a.js"},
      {"/assets/b.js", nullptr},    {"/assets", nullptr},         {"index.html", nullptr},
      {"/../index.html", nullptr},  {"/INDEX.HTML", nullptr},
  };
  for (const auto& caso : casos) {
    const auto ativo = procurar_ativo(tabela, caso.pedido);
    if (caso.achado == nullptr) {
      EXPECT_FALSE(ativo) << caso.pedido;
    } else {
      // ASSERT stops the test here, since an empty result must not be dereferenced below.
      ASSERT_TRUE(ativo) << caso.pedido;
      EXPECT_EQ(ativo->caminho, caso.achado) << caso.pedido;
    }
  }
}

TEST(Ativos, DescomprimeOuFalha) {
  const auto dados = comprimir("conteúdo da página");
  const Ativo bom{"/a.txt", "text/plain", dados, std::string("conteúdo da página").size()};
  EXPECT_EQ(descomprimir(bom), "conteúdo da página");

  auto estragado = dados;
  // Half of the compressed stream cannot complete, so decoding has to fail rather than return a
  // partial text.
  estragado.resize(estragado.size() / 2);
  const Ativo cortado{"/a.txt", "text/plain", estragado, bom.tamanho};
  EXPECT_THROW(descomprimir(cortado), Falha);

  // The data is intact here; a declared size one byte too large is enough to be refused.
  const Ativo tamanho_errado{"/a.txt", "text/plain", dados, bom.tamanho + 1};
  EXPECT_THROW(descomprimir(tamanho_errado), Falha);
}

TEST(Ativos, PaginaCarregadaPeloBuild) {
  const auto pagina = procurar_ativo("/");
  ASSERT_TRUE(pagina) << "the UI build output was not carried";
  EXPECT_EQ(pagina->caminho, "/index.html");
  EXPECT_EQ(pagina->tipo, "text/html; charset=utf-8");
  const auto html = descomprimir(*pagina);
  EXPECT_NE(html.find("<html lang=\"pt-BR\">"), std::string::npos);

  // Decompresses the whole carried table, so a wrong size is reported with its path.
  for (const auto& ativo : ativos_carregados()) {
    EXPECT_EQ(descomprimir(ativo).size(), ativo.tamanho) << ativo.caminho;
    if (ativo.caminho.ends_with(".js")) {
      EXPECT_EQ(ativo.tipo, "text/javascript; charset=utf-8");
    }
  }
  EXPECT_FALSE(procurar_ativo("/nao-existe.js"));
}

}  // namespace
}  // namespace quintabel
