/*
 * Turns system errors and paths into text, and text back into paths, leaving what differs between
 * systems to the functions in so. A path on its way to text passes through utf8_valido, so a file
 * name with stray bytes still gives valid UTF-8, though that text no longer leads back to the same
 * file.
 */
#include "sistema.hpp"

#include <system_error>

#include "resposta.hpp"
#include "sistema_operacional.hpp"

namespace quintabel {

std::string texto_erro_sistema(int codigo) {
  return so::mensagem_de_erro(codigo) + " (os error " + std::to_string(codigo) + ")";
}

std::string texto_erro_sistema(const std::error_code& erro) {
  // Only codes of the system category can be looked up by so::mensagem_de_erro; another category
  // numbers its errors its own way, so its own message is used.
  if (erro.category() == std::system_category()) return texto_erro_sistema(erro.value());
  return erro.message() + " (os error " + std::to_string(erro.value()) + ")";
}

std::filesystem::path pasta_dados(const Pastas& pastas) {
  std::error_code erro;
  std::filesystem::create_directories(pastas.dados, erro);
  if (erro) throw Falha{texto_erro_sistema(erro)};
  return pastas.dados;
}

std::filesystem::path area_documentos(const Pastas& pastas) { return pastas.documentos / "Quintabel"; }

std::string texto_de_caminho(const std::filesystem::path& caminho) { return utf8_valido(so::texto_nativo(caminho)); }

std::filesystem::path caminho_de_texto(std::string_view texto) { return so::caminho_de_texto(texto); }

std::string utf8_valido(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    std::size_t tamanho = 0;
    // Narrowed below for four lead bytes: E0 and F0 would otherwise admit overlong forms, ED the
    // surrogates, and F4 values above U+10FFFF.
    unsigned char menor = 0x80, maior = 0xBF;  // allowed range of the second byte
    if (c < 0x80) tamanho = 1;
    else if (c >= 0xC2 && c <= 0xDF) tamanho = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      tamanho = 3;
      if (c == 0xE0) menor = 0xA0;
      if (c == 0xED) maior = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      tamanho = 4;
      if (c == 0xF0) menor = 0x90;
      if (c == 0xF4) maior = 0x8F;
    }
    // Checked before the loop so that p[i + k] stays inside the text; a size of 0 marks a byte
    // that cannot start a character.
    bool valido = tamanho > 0 && i + tamanho <= n;
    for (std::size_t k = 1; valido && k < tamanho; ++k) {
      const unsigned char d = p[i + k];
      valido = k == 1 ? (d >= menor && d <= maior) : (d >= 0x80 && d <= 0xBF);
    }
    if (valido) {
      saida.append(texto.substr(i, tamanho));
      i += tamanho;
    } else {
      saida.append("\xEF\xBF\xBD");
      // Only one byte is skipped, so the next one is judged afresh: E2 82 41 gives two U+FFFD and
      // then "A".
      ++i;
    }
  }
  return saida;
}

}  // namespace quintabel
