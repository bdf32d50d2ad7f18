#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "plataforma.hpp"
#include "resposta.hpp"

namespace quintabel {

// Dialogs and shell operations for tests: tests queue the next dialog answers
// and read back the shell operations the page asked for. Serves the loopback
// server and the desktop program's automation mode; nothing here opens a
// dialog or touches the desktop.
class PlataformaDupla final : public Plataforma {
 public:
  // `ao_reiniciar` runs where the product would restart itself; the router
  // then runs its start hook again in the same process.
  explicit PlataformaDupla(std::function<void()> ao_reiniciar = {});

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

  std::function<void()> ao_reiniciar_;
  mutable std::mutex mutex_;
  std::deque<std::optional<std::string>> respostas_;
  Json chamadas_ = Json::array();
};

}  // namespace quintabel
