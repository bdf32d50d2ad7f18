#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quintabel {

// One file of the page as the build carried it: Brotli-compressed bytes.
struct Ativo {
  std::string_view caminho;  // "/index.html", "/assets/index-ab12.js"
  std::string_view tipo;     // MIME type sent with the file
  std::span<const unsigned char> comprimido;
  std::size_t tamanho;       // length once decompressed
};

// Content-Security-Policy sent with every carried file, by the window and by the
// loopback server alike: only the page's own origin, plus the data: and blob:
// URLs that images, fonts and generated PDFs use.
inline constexpr std::string_view politica_de_conteudo =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' data: blob:; "
    "frame-src 'self' data: blob:; worker-src 'self' blob:; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

// The table the build generated from the UI's output folder, sorted by path.
std::span<const Ativo> ativos_carregados();

// Finds the file a request path names; "/" and "" name "/index.html". A query
// string or fragment is ignored.
std::optional<Ativo> procurar_ativo(std::span<const Ativo> tabela, std::string_view caminho);
std::optional<Ativo> procurar_ativo(std::string_view caminho);

// The file's bytes. Throws Falha when the compressed bytes are damaged.
std::string descomprimir(const Ativo& ativo);

}  // namespace quintabel
