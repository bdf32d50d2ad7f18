#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintabel {

// What the desktop program's command line may ask for. Without arguments it
// is the product as users run it. `--automacao` lets a WebDriver session drive
// the window and replaces dialogs and shell operations with the test double;
// only then may the data and documents folders be given.
struct OpcoesPrograma {
  bool automacao = false;
  std::optional<std::filesystem::path> dados;
  std::optional<std::filesystem::path> documentos;
};

inline constexpr std::string_view USO_PROGRAMA =
    "uso: quintabel [--automacao [--dados PASTA] [--documentos PASTA]]";

// `argumentos` excludes the program name. Nothing when an argument is unknown,
// repeated, lacks its value or needs `--automacao` that is not there.
std::optional<OpcoesPrograma> ler_opcoes_programa(const std::vector<std::string>& argumentos);

}  // namespace quintabel
