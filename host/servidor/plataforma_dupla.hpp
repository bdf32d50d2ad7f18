#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "nucleo/plataforma.hpp"
#include "nucleo/resposta.hpp"

namespace quintabel {

// Dialogs and shell operations of the loopback server: tests queue the next
// dialog answers and read back the shell operations the page asked for.
class PlataformaDupla final : public Plataforma {
 public:
  void enfileirar_resposta(std::optional<std::string> resposta);
  Json chamadas_shell() const;

  std::optional<std::string> escolher_arquivo(const std::string& titulo,
                                              const std::vector<FiltroArquivo>& filtros) override;
  std::optional<std::string> escolher_pasta(const std::string& titulo) override;
  std::optional<std::string> salvar_arquivo(const std::string& titulo, const std::string& nome_sugerido,
                                            const std::vector<FiltroArquivo>& filtros) override;
  void abrir_endereco(const std::string& endereco) override;
  void abrir_arquivo(const std::string& caminho) override;
  void mostrar_na_pasta(const std::vector<std::string>& caminhos) override;
  void reiniciar() override;

 private:
  std::optional<std::string> proxima_resposta();
  void registrar(Json chamada);

  mutable std::mutex mutex_;
  std::deque<std::optional<std::string>> respostas_;
  Json chamadas_ = Json::array();
};

}  // namespace quintabel
