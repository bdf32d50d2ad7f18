/*
 * Finds a carried file by its request path and decompresses it when asked. The lookup is a binary
 * search, so the table must stay sorted by `caminho`.
 */
#include "ativos.hpp"

#include <algorithm>

#include <brotli/decode.h>

#include "resposta.hpp"

namespace quintabel {

std::optional<Ativo> procurar_ativo(std::span<const Ativo> tabela, std::string_view caminho) {
  // Cutting comes first, so "/?x=1" becomes "/" and then "/index.html".
  caminho = caminho.substr(0, caminho.find_first_of("?#"));
  if (caminho.empty() || caminho == "/") caminho = "/index.html";
  const auto it = std::lower_bound(tabela.begin(), tabela.end(), caminho,
                                   [](const Ativo& a, std::string_view c) { return a.caminho < c; });
  // lower_bound stops at the first path not below the wanted one, which may be a different file.
  if (it == tabela.end() || it->caminho != caminho) return std::nullopt;
  return *it;
}

std::optional<Ativo> procurar_ativo(std::string_view caminho) {
  return procurar_ativo(ativos_carregados(), caminho);
}

std::string descomprimir(const Ativo& ativo) {
  // `tamanho` goes in as the buffer's capacity and comes back as the length written; a shorter
  // result counts as damage too.
  std::string saida(ativo.tamanho, '\0');
  std::size_t tamanho = saida.size();
  const auto resultado =
      BrotliDecoderDecompress(ativo.comprimido.size(), ativo.comprimido.data(), &tamanho,
                              reinterpret_cast<std::uint8_t*>(saida.data()));
  if (resultado != BROTLI_DECODER_RESULT_SUCCESS || tamanho != ativo.tamanho) {
    throw Falha{"arquivo da interface danificado: " + std::string(ativo.caminho)};
  }
  return saida;
}

}  // namespace quintabel
