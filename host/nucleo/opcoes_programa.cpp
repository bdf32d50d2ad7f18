/*
 * Turns the argument list into options in one pass, giving up at the first argument it cannot
 * accept.
 */
#include "opcoes_programa.hpp"

namespace quintabel {

std::optional<OpcoesPrograma> ler_opcoes_programa(const std::vector<std::string>& argumentos) {
  OpcoesPrograma opcoes;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const auto& nome = argumentos[i];
    if (nome == "--automacao") {
      if (opcoes.automacao) return std::nullopt;
      opcoes.automacao = true;
      continue;
    }
    auto* pasta = nome == "--dados" ? &opcoes.dados : nome == "--documentos" ? &opcoes.documentos : nullptr;
    if (pasta == nullptr || pasta->has_value() || i + 1 == argumentos.size() || argumentos[i + 1].empty()) {
      return std::nullopt;
    }
    *pasta = argumentos[++i];
  }
  // Checked after the loop so that order does not matter: `--dados x --automacao` is accepted,
  // `--dados x` alone is not.
  if (!opcoes.automacao && (opcoes.dados || opcoes.documentos)) return std::nullopt;
  return opcoes;
}

}  // namespace quintabel
